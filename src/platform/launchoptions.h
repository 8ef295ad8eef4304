#pragma once

#include "platform/userdefaults.h"

#include <QString>
#include <QStringView>

#include <optional>

// Settings that start a run in a given state. They are only ever read; the
// usual way to give one is a launch argument pair such as
// "-OrvaneOpenTab results". What counts as a valid value is up to each
// reader (the window, the calendar, the IPO browser); these functions only
// read with the store's conversions.
namespace LaunchOptions {

namespace Key {
inline constexpr QStringView openTab = u"OrvaneOpenTab";           // text
inline constexpr QStringView quarter = u"OrvaneQuarter";           // integer: a quarter key
inline constexpr QStringView openIPO = u"OrvaneOpenIPO";           // integer: an IPO id
inline constexpr QStringView detailAnchor = u"OrvaneDetailAnchor"; // text: a detail card
} // namespace Key

// True when the window should open on the Results tab: OrvaneOpenTab reads
// as a text whose lower-case form is exactly "results".
bool opensResults(const UserDefaults &store);

// OrvaneQuarter as an integer; 0 when absent or not a whole number.
qint64 quarter(const UserDefaults &store);
// OrvaneOpenIPO as an integer; 0 when absent or not a whole number.
qint64 openIPO(const UserDefaults &store);
// OrvaneDetailAnchor as a text; nothing when absent.
std::optional<QString> detailAnchor(const UserDefaults &store);

} // namespace LaunchOptions
