/*
 * Turns tab and update states into the header's words: labels and icon names for the tabs, and one
 * UpdateStatus for each update phase. The functions keep no state of their own, and updateStatus
 * gets its help text from updateTooltip once an update is ready.
 */
#include "shell/headertext.h"

using namespace Qt::Literals::StringLiterals;

namespace AppMainTabs {

QString text(AppMainTab tab)
{
    return tab == AppMainTab::ipos ? u"IPOs"_s : u"Results"_s;
}

// Compares exactly, case included, with the labels text() makes, so rewording a label there also
// changes what is accepted here: "IPOs" gives a tab, "ipos" gives nothing.
std::optional<AppMainTab> fromText(QStringView text)
{
    for (AppMainTab tab : all) {
        if (AppMainTabs::text(tab) == text)
            return tab;
    }
    return std::nullopt;
}

QString iconName(AppMainTab tab)
{
    return tab == AppMainTab::ipos ? u"chart.bar.doc.horizontal"_s : u"calendar"_s;
}

} // namespace AppMainTabs

namespace HeaderText {

UpdateStatus updateStatus(const UpdateModel::Phase &phase, const std::optional<QString> &shortVersion)
{
    using Kind = UpdateModel::Kind;
    // Without a default case, a compiler that warns about unhandled enum values can point out a
    // new kind; until it has a case, the return after the switch hides the status.
    switch (phase.kind) {
    case Kind::idle: return {};
    case Kind::checking: return {true, true, false, u"Checking for updates\u2026"_s, {}};
    case Kind::installing: return {true, true, false, u"Updating\u2026"_s, {}};
    case Kind::upToDate:
        return {true, false, false, u"Up to date \u00B7 version "_s + shortVersion.value_or(u"\u2014"_s), {}};
    case Kind::failed: return {true, false, false, phase.text, {}};
    case Kind::ready: {
        const QString version = phase.staged ? phase.staged->version : QString();
        const std::optional<QString> notes = phase.staged ? phase.staged->notes : std::nullopt;
        return {true, false, true, u"Update ready \u00B7 Restart"_s, updateTooltip(version, notes)};
    }
    }
    return {};
}

QString updateTooltip(const QString &version, const std::optional<QString> &notes)
{
    QString text = u"Version "_s + version + u" is downloaded"_s;
    if (notes)
        text += u": "_s + *notes;
    return text + u". It also installs by itself when you quit."_s;
}

QString refreshTooltip(AppMainTab tab)
{
    return tab == AppMainTab::results ? u"Reload Tallyport"_s : u"Reload IPO data"_s;
}

} // namespace HeaderText
