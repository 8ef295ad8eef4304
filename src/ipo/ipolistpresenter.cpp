/*
 * Works out the texts and the state of the list pane from the loader, the filters and the clock.
 * Nothing is cached: a call reads the current state, so whoever shows a text must ask again when
 * the state behind it, or the day, changes.
 */
#include "ipo/ipolistpresenter.h"

#include "foundation/stamptext.h"
#include "ipo/ipofilters.h"
#include "ipo/ipolistloader.h"
#include "ipo/ipotexts.h"

using namespace Qt::Literals::StringLiterals;

QString IPOListPresenter::stamp(Date moment) const
{
    // The current time goes along because the stamp's form depends on whether the moment falls on
    // today.
    return StampText::stamp(moment, m_clock->now());
}

QString IPOListPresenter::lastUpdatedText() const
{
    const std::optional<Date> updated = m_list.lastUpdated();
    return updated ? stamp(*updated) : QString();
}

QString IPOListPresenter::offlineText() const
{
    // Without a list time there is nothing to say how old the list is.
    const std::optional<Date> updated = m_list.lastUpdated();
    if (!m_list.refreshFailed() || !updated)
        return QString();
    return u"Offline · showing "_s % stamp(*updated) % u" data"_s;
}

QString IPOListPresenter::listingMenuTitle() const
{
    if (const std::optional<ListingDayOption> chosen = m_filters.chosenListingDay())
        return chosen->label;
    return u"All dates"_s;
}

std::optional<QString> IPOListPresenter::listingFilterCaption() const
{
    if (const std::optional<ListingDayOption> chosen = m_filters.chosenListingDay())
        return chosen->shortLabel;
    return std::nullopt;
}

QString IPOListPresenter::headerSubtitle() const
{
    const IPOFilters &filters = m_filters;
    if (!filters.filtersByDay()) {
        const IPOBoardFilter boardFilter = filters.boardFilter();
        const QString board = boardFilter == IPOBoardFilter::mainboard ? u"Mainboard"_s
                              : boardFilter == IPOBoardFilter::sme     ? u"SME"_s
                                                                       : u"Mainboard & SME"_s;
        return board % u" · open & upcoming"_s;
    }
    const qsizetype n = filters.filteredItems().size();
    const QString count = QString::number(n) % (n == 1 ? u" IPO"_s : u" IPOs"_s);
    // With the short label "Fri, 12 Dec" and three rows this reads "Listing Fri, 12 Dec · 3 IPOs".
    // The line after it covers a day filter whose day has no option to name it.
    if (const std::optional<QString> caption = listingFilterCaption())
        return u"Listing "_s % *caption % u" · "_s % count;
    return count % u" on selected listing date"_s;
}

QString IPOListPresenter::listState() const
{
    // The order decides: a retry over an empty list shows as loading even if an earlier error is
    // still set, and a list with rows never shows as loading or error.
    if (m_list.items().isEmpty() && m_list.isLoading())
        return u"loading"_s;
    if (m_list.items().isEmpty() && m_list.lastError())
        return u"error"_s;
    if (m_filters.filteredItems().isEmpty())
        return m_filters.filtersByDay() ? u"noDay"_s : u"noMatch"_s;
    return u"list"_s;
}
