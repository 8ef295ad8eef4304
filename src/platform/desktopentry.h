#pragma once

#include <QByteArray>
#include <QString>

// The desktop's view of an installed Orvane.app: its entry in the
// applications menu, its icon and the class of its window. The install rules
// and the updater (after an update) write the same entry, both from the one
// template desktop/orvane.desktop.in.
namespace DesktopEntry {

// The window's class (WM_CLASS on X11, the application name); the entry's
// StartupWMClass names it, so docks put the window under the entry.
inline constexpr char16_t windowClass[] = u"Orvane";
// The application icon, compiled in; installed as the hicolor icon named
// after the bundle identifier.
inline constexpr char16_t iconResource[] = u":/Orvane/Desktop/orvane.svg";

// "<bundle identifier>.desktop": on Wayland the window's application id is
// the identifier, which names the entry.
QString fileName(const QString &identifier);

// An Exec value that starts exactly this program, however its path is
// written (spaces, quotes, "$", "%", back-slashes).
QString execValue(const QString &program);

// The entry of the bundle with this identifier whose program is at
// `program` (an absolute path).
QByteArray text(const QString &identifier, const QString &program);

} // namespace DesktopEntry
