#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The two main tabs, in the order of the tab switcher. The text is also the
// label of the tab's button.
enum class AppMainTab { ipos, results };

namespace AppMainTabs {

inline constexpr std::array<AppMainTab, 2> all{AppMainTab::ipos, AppMainTab::results};

QString text(AppMainTab tab);
// The tab of a text ("IPOs", "Results"); nothing for any other text.
std::optional<AppMainTab> fromText(QStringView text);
// The icon of a tab's button.
QString iconName(AppMainTab tab);

} // namespace AppMainTabs
