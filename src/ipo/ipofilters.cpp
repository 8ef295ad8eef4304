/*
 * Narrows the loaded IPO list by board, then listing day, then search text, and derives the
 * listing-day menu and the status counts from the same list. The menu and the counts start from
 * the board step and ignore the search text. The list is a reference to the owner's and is not
 * watched, so the rows follow a change in it only after recompute. Board and day filter at once,
 * while a typed search waits in a cancellable task.
 */
#include "ipo/ipofilters.h"

#include "foundation/calendar.h"
#include "foundation/dateformat.h"
#include "foundation/record.h"
#include "foundation/unicodetext.h"
#include "ipo/ipotexts.h"
#include "ipo/list/ipolistmodel.h"
#include "ui/propertysetter.h"

#include <QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const QString IPOFilters::allDays = u"all"_s;

IPOFilters::IPOFilters(const QList<IPOSummary> &items, std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , m_items(items)
    , m_clock(std::move(clock))
    , m_filteredModel(new IPOListModel(this))
{
}

IPOFilters::~IPOFilters()
{
    close();
}

void IPOFilters::close()
{
    // Set before the cancel, so that a search woken by it already sees the flag.
    m_closing = true;
    m_searchSlot.reset();
}

Date IPOFilters::today() const
{
    // The day begins at midnight in India, whatever the time zone of the machine.
    return Calendar::india().startOfDay(m_clock->now());
}

void IPOFilters::setBoardFilter(IPOBoardFilter filter)
{
    // The day menu and the counts depend on the board, so they are announced with it. recompute
    // runs even for an unchanged board, and it also applies a typed query whose pause is not over
    // yet.
    if (setIfChanged(m_boardFilter, filter)) {
        emit boardFilterChanged();
        emit listingDayOptionsChanged();
        emit countsChanged();
    }
    recompute();
}

QStringList IPOFilters::boardFilters()
{
    QStringList texts;
    for (IPOBoardFilter filter : allIPOBoardFilters)
        texts << rawValue(filter);
    return texts;
}

void IPOFilters::setListingFilterID(const QString &id)
{
    if (setIfChanged(m_listingFilterID, id)) {
        emit listingFilterIDChanged();
        // The menu depends on the choice too, because a chosen day without IPOs gets an entry of
        // its own.
        emit listingDayOptionsChanged();
    }
    recompute();
}

void IPOFilters::setSearchQuery(const QString &query)
{
    // The text is stored and announced at once; only the filtering waits. Three keystrokes 50 ms
    // apart restart the pause twice and filter once, 100 ms after the last.
    setIfChanged(m_searchQuery, query, this, &IPOFilters::searchQueryChanged);
    m_searchSlot.start([this](CancellationToken token) { return runSearch(token); });
}

QCoro::Task<> IPOFilters::runSearch(CancellationToken token)
{
    QPointer<IPOFilters> self(this);
    const bool waited = co_await sleepFor(searchDelay, token);
    // The filters may be destroyed during the pause, so the pointer has to be tested before any
    // member is read.
    if (!self || self->m_closing || !waited || token.isCancelled())
        co_return;
    recompute();
}

const QList<IPOSummary> &IPOFilters::filteredItems() const
{
    return m_filteredModel->items();
}

QList<IPOSummary> IPOFilters::boardFilteredItems() const
{
    if (m_boardFilter == IPOBoardFilter::all)
        return m_items;
    const IPOBoard board = m_boardFilter == IPOBoardFilter::sme ? IPOBoard::sme : IPOBoard::mainboard;
    QList<IPOSummary> result;
    for (const IPOSummary &item : m_items)
        if (item.board == board)
            result << item;
    return result;
}

void IPOFilters::recompute()
{
    QList<IPOSummary> result = boardFilteredItems();
    if (filtersByDay()) {
        result.removeIf([this](const IPOSummary &item) {
            // Choosing a day drops the rows without a listing date. Days are compared as text in
            // the form the filter id has.
            return !item.listingDate || IPOTexts::isoDay().format(*item.listingDate) != m_listingFilterID;
        });
    }
    // Trimmed and lowercased to match the lowercase name and symbol: "  Tata " searches for
    // "tata". A query of blanks filters nothing.
    const QString query = UnicodeText::lowercased(UnicodeText::trimmed(m_searchQuery));
    if (!query.isEmpty()) {
        result.removeIf([&query](const IPOSummary &item) {
            return !item.nameLower.contains(query) && !item.symbolLower.contains(query) && !item.slug.contains(query);
        });
    }
    // Compared before the model takes the new rows, since afterwards the two would be equal; the
    // signal follows the update so that listeners read the new rows.
    const bool changed = result != m_filteredModel->items();
    m_filteredModel->setItems(result);
    if (changed)
        emit filteredItemsChanged();
}

QList<ListingDayOption> IPOFilters::listingDayOptions() const
{
    const Calendar &ist = Calendar::india();
    const Date start = today();

    struct Day
    {
        Date date;
        int count = 0;
    };
    QList<Day> days;
    // Maps a day to its index in days, which stays valid while days are appended but not after the
    // sort. IPOs on the 5th, 3rd and 5th give the 5th with 2 and the 3rd with 1, then sorted by
    // date.
    QHash<QString, qsizetype> byKey;
    for (const IPOSummary &item : boardFilteredItems()) {
        if (!item.listingDate)
            continue;
        const Date day = ist.startOfDay(*item.listingDate);
        // Strictly earlier days are left out, so today's listings remain.
        if (day < start)
            continue;
        const QString key = IPOTexts::isoDay().format(day);
        const auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            byKey.insert(key, days.size());
            days << Day{day, 1};
        } else {
            ++days[*found].count;
        }
    }
    std::stable_sort(days.begin(), days.end(), [](const Day &a, const Day &b) { return a.date < b.date; });

    QList<ListingDayOption> options;
    for (const Day &day : days)
        options << IPOTexts::listingOption(day.date, day.count, start);

    // Keeps the active filter present in the menu: a chosen day missing from the options is added
    // with a count of 0 and sorted in. An id that is no date adds nothing.
    if (filtersByDay()) {
        const bool listed = std::any_of(options.cbegin(), options.cend(), [this](const ListingDayOption &option) {
            return option.id == m_listingFilterID;
        });
        if (!listed) {
            if (const std::optional<Date> chosen = IPOTexts::isoDay().parse(m_listingFilterID)) {
                options << IPOTexts::listingOption(*chosen, 0, start);
                std::stable_sort(options.begin(), options.end(),
                                 [](const ListingDayOption &a, const ListingDayOption &b) { return a.date < b.date; });
            }
        }
    }
    return options;
}

std::optional<ListingDayOption> IPOFilters::chosenListingDay() const
{
    for (const ListingDayOption &option : listingDayOptions())
        if (option.id == m_listingFilterID)
            return option;
    return std::nullopt;
}

int IPOFilters::countWithStatus(IPOLifecycle status) const
{
    // Day and search are left out, so the counts hold still while the user types.
    const QList<IPOSummary> items = boardFilteredItems();
    return int(std::count_if(items.cbegin(), items.cend(),
                             [status](const IPOSummary &item) { return item.status == status; }));
}
