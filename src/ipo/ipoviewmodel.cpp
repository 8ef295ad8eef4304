#include "ipo/ipoviewmodel.h"

#include "foundation/calendar.h"
#include "foundation/dateformat.h"
#include "foundation/freshness.h"
#include "foundation/numbertext.h"
#include "foundation/outcome.h"
#include "foundation/record.h"
#include "foundation/stamptext.h"
#include "foundation/unicodetext.h"
#include "ipo/ipodaytimer.h"
#include "ipo/ipofreshness.h"
#include "ipo/list/ipolistmodel.h"
#include "ipo/feed/ipolistparser.h"
#include "ipo/ipolog.h"
#include "ipo/feed/ipoparser.h"
#include "ipo/ipotexts.h"
#include "platform/bundleinfo.h"
#include "platform/datacache.h"
#include "records/dataserviceerror.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString allDays = u"all"_s;

} // namespace

IPOViewModel::IPOViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_filteredModel(new IPOListModel(this))
    , m_listingFilterID(allDays)
{
    Q_ASSERT(m_deps.feed && m_deps.cache && m_deps.clock);
    m_dayTimer = new IPODayTimer(m_deps.clock, this);

    // The texts made of several states follow each of them.
    connect(this, &IPOViewModel::lastUpdatedChanged, this, &IPOViewModel::lastUpdatedTextChanged);
    for (auto signal : {&IPOViewModel::lastUpdatedChanged, &IPOViewModel::refreshFailedChanged})
        connect(this, signal, this, &IPOViewModel::offlineTextChanged);
    for (auto signal : {&IPOViewModel::boardFilterChanged, &IPOViewModel::listingFilterIDChanged,
                        &IPOViewModel::filteredItemsChanged, &IPOViewModel::listingDayOptionsChanged})
        connect(this, signal, this, &IPOViewModel::headerSubtitleChanged);
    for (auto signal : {&IPOViewModel::isLoadingChanged, &IPOViewModel::itemsChanged, &IPOViewModel::lastErrorChanged,
                        &IPOViewModel::filteredItemsChanged, &IPOViewModel::listingFilterIDChanged})
        connect(this, signal, this, &IPOViewModel::listStateChanged);
    // A new day: stamps lose or gain their date, and the listing days that
    // have passed leave the menu.
    connect(m_dayTimer, &IPODayTimer::dayChanged, this, [this] {
        emit lastUpdatedTextChanged();
        emit offlineTextChanged();
        emit listingDayOptionsChanged();
        emit dayChanged();
    });
}

IPOViewModel::~IPOViewModel()
{
    // Tasks woken by the cancellation below must find the view model gone.
    m_closing = true;
    m_searchSlot.reset();
    m_detailSlot.reset();
    m_loadSlot.reset();
}

bool IPOViewModel::gone(const QPointer<IPOViewModel> &self)
{
    return !self || self->m_closing;
}

// ---- The list ----

TaskHandle IPOViewModel::start(bool force)
{
    return m_loadSlot.start([this, force](CancellationToken token) { return performLoad(force, token); });
}

void IPOViewModel::refresh()
{
    const TaskHandle listLoad = start(true);
    if (!m_selectedID)
        return;
    const qint64 id = *m_selectedID;
    m_detailSlot.start(
        [this, listLoad, id](CancellationToken token) { return reloadDetailAfter(listLoad, id, token); });
}

void IPOViewModel::refreshIfStale()
{
    if (m_isLoading || m_isRefreshingBackground || !m_lastUpdated)
        return;
    if (!Freshness::isFresh(*m_lastUpdated, m_deps.clock->now(), IPOFreshness::autoRefreshAfter))
        refresh();
}

void IPOViewModel::startIfEmpty()
{
    // A load already under way (the shell starts one as the tab is chosen)
    // is the one to wait for: starting another would only fetch twice.
    if (m_items.isEmpty() && m_loadSlot.current().isFinished())
        start(false);
}

Date IPOViewModel::today() const
{
    return Calendar::india().startOfDay(m_deps.clock->now());
}

QCoro::Task<> IPOViewModel::performLoad(bool force, CancellationToken token)
{
    // Copies made for testing the updater load no market data at all.
    if (BundleInfo::isUpdateTestIdentifier(m_deps.bundleIdentifier))
        co_return;

    QPointer<IPOViewModel> self(this);
    // Held by the load, so they outlive a view model that goes away meanwhile.
    const std::shared_ptr<DataCache> cache = m_deps.cache;
    const std::shared_ptr<IPOFeed> feed = m_deps.feed;

    // Every way out below ends with the launch selection; a load replaced
    // meanwhile leaves everything else to its successor.
    if (m_items.isEmpty()) {
        co_await showSavedList(token);
        if (gone(self))
            co_return;
        if (token.isCancelled()) {
            applyLaunchSelection();
            co_return;
        }
    }

    if (!force && hasFreshList()) {
        setIsLoading(false);
        setIsRefreshingBackground(false);
        applyLaunchSelection();
        co_return;
    }

    setIsLoading(m_items.isEmpty());
    setIsRefreshingBackground(!m_items.isEmpty());
    setLastError(std::nullopt);

    Outcome<IPOFeed::ListResult> fetched = co_await outcomeOf(feed->fetchIPOSummaries(token));
    if (gone(self))
        co_return;
    if (token.isCancelled()) {
        qCDebug(lcIpo) << "list load replaced by a newer one";
        applyLaunchSelection();
        co_return;
    }

    if (fetched.error) {
        qCDebug(lcIpo) << "list not refreshed:" << describe(fetched.error);
        // A list on screen stays and says its refresh failed.
        if (!m_items.isEmpty())
            setRefreshFailed(true);
        else
            setLastError(describe(fetched.error));
        setIsLoading(false);
        setIsRefreshingBackground(false);
        applyLaunchSelection();
        co_return;
    }

    const Date fetchedAt = m_deps.clock->now();
    const QList<IPOSummary> list = publishFetchedList(std::move(*fetched.value), fetchedAt);

    co_await cache->saveIPOs(list, fetchedAt);
    if (gone(self))
        co_return;
    // A load that replaced this one during the save owns the flags now.
    if (!token.isCancelled()) {
        setIsLoading(false);
        setIsRefreshingBackground(false);
    }
    applyLaunchSelection();
}

QCoro::Task<> IPOViewModel::showSavedList(CancellationToken token)
{
    QPointer<IPOViewModel> self(this);
    const std::shared_ptr<DataCache> cache = m_deps.cache;
    std::optional<DataCache::CachedIPOs> copy = co_await cache->loadIPOs();
    if (gone(self) || token.isCancelled())
        co_return;
    if (copy && !copy->items.isEmpty()) {
        setItems(IPOParser::rejudged(copy->items, today()));
        setLastUpdated(copy->savedAt);
        recomputeFiltered();
    }
}

bool IPOViewModel::hasFreshList() const
{
    return !m_items.isEmpty() && m_lastUpdated
           && Freshness::isFresh(*m_lastUpdated, m_deps.clock->now(), IPOFreshness::listFreshFor);
}

QList<IPOSummary> IPOViewModel::publishFetchedList(IPOFeed::ListResult result, Date fetchedAt)
{
    QList<IPOSummary> list =
        carriedOver(std::move(result.items), m_items, result.gmpLoaded, result.subscriptionsLoaded);
    const std::optional<QString> note = feedNoteFor(result.gmpLoaded, result.subscriptionsLoaded);
    if (note)
        qCDebug(lcIpo).noquote() << *note;
    setFeedNote(note);
    setItems(list);
    setLastUpdated(fetchedAt);
    setRefreshFailed(false);
    recomputeFiltered();
    return list;
}

QList<IPOSummary> IPOViewModel::carriedOver(QList<IPOSummary> fetched, const QList<IPOSummary> &held, bool gmpLoaded,
                                            bool subscriptionsLoaded)
{
    if (gmpLoaded && subscriptionsLoaded)
        return fetched;
    // A side feed that failed keeps the figures the list had before.
    QHash<qint64, qsizetype> earlier;
    for (qsizetype i = 0; i < held.size(); ++i)
        if (!earlier.contains(held.at(i).id)) // an id held twice counts by its first row
            earlier.insert(held.at(i).id, i);
    for (IPOSummary &item : fetched) {
        const auto found = earlier.constFind(item.id);
        if (found == earlier.cend())
            continue;
        const IPOSummary &old = held.at(*found);
        if (!gmpLoaded) {
            item.gmpText = old.gmpText;
            item.gmpValue = old.gmpValue;
            item.gmpPercentText = old.gmpPercentText;
            item.gmpUpdatedOn = old.gmpUpdatedOn;
            item.estimatedListingText = old.estimatedListingText;
            item.investorGainId = old.investorGainId;
        }
        if (!subscriptionsLoaded && !item.subscription)
            item.subscription = old.subscription;
    }
    return fetched;
}

std::optional<QString> IPOViewModel::feedNoteFor(bool gmpLoaded, bool subscriptionsLoaded)
{
    QStringList missing;
    if (!gmpLoaded)
        missing << u"GMP"_s;
    if (!subscriptionsLoaded)
        missing << u"Subscription"_s;
    if (missing.isEmpty())
        return std::nullopt;
    return missing.join(u" and "_s) % u" feed unavailable · showing earlier figures"_s;
}

void IPOViewModel::applyLaunchSelection()
{
    if (m_didApplyLaunchSelection || m_items.isEmpty())
        return;
    m_didApplyLaunchSelection = true;
    if (m_selectedID)
        return;
    const qint64 id = m_deps.launchIPO ? m_deps.launchIPO() : 0;
    if (id < 1)
        return;
    const bool listed = std::any_of(m_items.cbegin(), m_items.cend(), [id](const IPOSummary &item) {
        return item.id == id;
    });
    if (listed)
        selectIPO(id, false);
}

const QList<IPOSummary> &IPOViewModel::filteredItems() const
{
    return m_filteredModel->items();
}

// ---- The filters ----

void IPOViewModel::setBoardFilter(IPOBoardFilter filter)
{
    const bool changed = filter != m_boardFilter;
    m_boardFilter = filter;
    if (changed) {
        emit boardFilterChanged();
        emit listingDayOptionsChanged();
        emit countsChanged();
    }
    recomputeFiltered();
}

QString IPOViewModel::boardFilterText() const
{
    return rawValue(m_boardFilter);
}

void IPOViewModel::setBoardFilterText(const QString &text)
{
    if (const auto filter = enumFromRawValue<IPOBoardFilter>(text))
        setBoardFilter(*filter);
}

QStringList IPOViewModel::boardFilters()
{
    QStringList texts;
    for (IPOBoardFilter filter : allIPOBoardFilters)
        texts << rawValue(filter);
    return texts;
}

void IPOViewModel::setListingFilterID(const QString &id)
{
    const bool changed = id != m_listingFilterID;
    m_listingFilterID = id;
    if (changed) {
        emit listingFilterIDChanged();
        emit listingDayOptionsChanged();
    }
    recomputeFiltered();
}

void IPOViewModel::setSearchQuery(const QString &query)
{
    const bool changed = query != m_searchQuery;
    m_searchQuery = query;
    if (changed)
        emit searchQueryChanged();
    scheduleSearch();
}

void IPOViewModel::scheduleSearch()
{
    m_searchSlot.start([this](CancellationToken token) { return runSearch(token); });
}

QCoro::Task<> IPOViewModel::runSearch(CancellationToken token)
{
    QPointer<IPOViewModel> self(this);
    const bool waited = co_await sleepFor(searchDelay, token);
    if (gone(self) || !waited || token.isCancelled())
        co_return;
    recomputeFiltered();
}

QList<IPOSummary> IPOViewModel::boardFilteredItems() const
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

void IPOViewModel::recomputeFiltered()
{
    QList<IPOSummary> result = boardFilteredItems();
    if (m_listingFilterID != allDays) {
        result.removeIf([this](const IPOSummary &item) {
            return !item.listingDate || IPOTexts::isoDay().format(*item.listingDate) != m_listingFilterID;
        });
    }
    const QString query = UnicodeText::lowercased(UnicodeText::trimmed(m_searchQuery));
    if (!query.isEmpty()) {
        result.removeIf([&query](const IPOSummary &item) {
            return !item.nameLower.contains(query) && !item.symbolLower.contains(query)
                   && !item.slug.contains(query);
        });
    }
    const bool changed = result != m_filteredModel->items();
    m_filteredModel->setItems(result);
    if (changed)
        emit filteredItemsChanged();
}

QList<ListingDayOption> IPOViewModel::listingDayOptions() const
{
    const Calendar &ist = Calendar::india();
    const Date start = today();

    struct Day
    {
        Date date;
        int count = 0;
    };
    QList<Day> days;
    QHash<QString, qsizetype> byKey;
    for (const IPOSummary &item : boardFilteredItems()) {
        if (!item.listingDate)
            continue;
        const Date day = ist.startOfDay(*item.listingDate);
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
        options << makeListingOption(day.date, day.count);

    if (m_listingFilterID != allDays) {
        const bool listed = std::any_of(options.cbegin(), options.cend(), [this](const ListingDayOption &option) {
            return option.id == m_listingFilterID;
        });
        if (!listed) {
            if (const std::optional<Date> chosen = IPOTexts::isoDay().parse(m_listingFilterID)) {
                options << makeListingOption(*chosen, 0);
                std::stable_sort(options.begin(), options.end(),
                                 [](const ListingDayOption &a, const ListingDayOption &b) { return a.date < b.date; });
            }
        }
    }
    return options;
}

ListingDayOption IPOViewModel::makeListingOption(Date date, int count) const
{
    QString shortLabel = IPOTexts::listingMenuFormatter().format(date);
    if (Calendar::india().startOfDay(date) == today())
        shortLabel = u"Today · "_s % shortLabel;
    return ListingDayOption{
        .id = IPOTexts::isoDay().format(date),
        .date = date,
        .label = shortLabel % u" ("_s % QString::number(count) % u')',
        .shortLabel = shortLabel,
        .count = count,
    };
}

std::optional<QString> IPOViewModel::listingFilterCaption() const
{
    for (const ListingDayOption &option : listingDayOptions())
        if (option.id == m_listingFilterID)
            return option.shortLabel;
    return std::nullopt;
}

int IPOViewModel::openCount() const
{
    const QList<IPOSummary> items = boardFilteredItems();
    return int(std::count_if(items.cbegin(), items.cend(),
                             [](const IPOSummary &item) { return item.status == IPOLifecycle::open; }));
}

int IPOViewModel::upcomingCount() const
{
    const QList<IPOSummary> items = boardFilteredItems();
    return int(std::count_if(items.cbegin(), items.cend(),
                             [](const IPOSummary &item) { return item.status == IPOLifecycle::upcoming; }));
}

// ---- The selection ----

void IPOViewModel::selectIPO(qint64 id, bool forceDetailRefresh)
{
    setSelectedID(id);
    m_detailSlot.start(
        [this, id, forceDetailRefresh](CancellationToken token) { return loadDetail(id, forceDetailRefresh, token); });
}

void IPOViewModel::clearSelection()
{
    setSelectedID(std::nullopt);
    setSelectedDetail(std::nullopt);
    setDetailError(std::nullopt);
    setDetailSavedAt(std::nullopt);
    setIsLoadingDetail(false);
    m_detailSlot.cancel();
}

void IPOViewModel::selectAdjacent(int step)
{
    const QList<IPOSummary> &rows = filteredItems();
    if (rows.isEmpty() || step == 0)
        return;
    qsizetype at = -1;
    if (m_selectedID) {
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (rows.at(row).id == *m_selectedID) {
                at = row;
                break;
            }
        }
    }
    const qsizetype target = at < 0 ? (step > 0 ? 0 : rows.size() - 1) : std::clamp(at + step, qsizetype(0), rows.size() - 1);
    // At either end of the list a further step selects nothing new.
    if (target != at)
        selectIPO(rows.at(target).id, false);
}

std::optional<IPOSummary> IPOViewModel::selectedSummary() const
{
    if (!m_selectedID)
        return std::nullopt;
    for (const IPOSummary &item : m_items)
        if (item.id == *m_selectedID)
            return item;
    return std::nullopt;
}

QCoro::Task<> IPOViewModel::reloadDetailAfter(TaskHandle listLoad, qint64 id, CancellationToken token)
{
    QPointer<IPOViewModel> self(this);
    co_await listLoad.waitForFinished();
    if (gone(self) || token.isCancelled() || m_selectedID != id)
        co_return;
    co_await loadDetail(id, true, token);
}

QCoro::Task<> IPOViewModel::loadDetail(qint64 id, bool force, CancellationToken token)
{
    QPointer<IPOViewModel> self(this);
    const std::shared_ptr<DataCache> cache = m_deps.cache;
    const std::shared_ptr<IPOFeed> feed = m_deps.feed;
    // Still the load the screen waits for: not replaced, and its IPO selected.
    const auto isCurrent = [&] { return !gone(self) && !token.isCancelled() && m_selectedID == id; };

    setDetailError(std::nullopt);
    std::optional<Date> savedTime;

    if (!(m_selectedDetail && m_selectedDetail->id == id)) {
        setSelectedDetail(std::nullopt);
        setDetailSavedAt(std::nullopt);
        std::optional<DataCache::CachedIPODetail> copy = co_await cache->loadIPODetail(id);
        if (!isCurrent())
            co_return;
        if (copy) {
            // Shown as the IPO it was asked for, whatever the file says.
            copy->detail.id = id;
            setSelectedDetail(copy->detail);
            savedTime = copy->savedAt;
        }
    }

    if (!force && savedTime && Freshness::isFresh(*savedTime, m_deps.clock->now(), IPOFreshness::detailFreshFor)) {
        setIsLoadingDetail(false);
        co_return;
    }

    setIsLoadingDetail(true);
    std::optional<IPOSummary> item;
    for (const IPOSummary &candidate : m_items) {
        if (candidate.id == id) {
            item = candidate;
            break;
        }
    }

    Outcome<IPODetail> fetched = co_await outcomeOf(feed->fetchDetail(item, id, token));
    if (!isCurrent())
        co_return;

    if (fetched.error) {
        qCDebug(lcIpo) << "detail of" << id << "not refreshed:" << describe(fetched.error);
        if (m_selectedDetail && m_selectedDetail->id == id) {
            // The page stays; after a saved copy it says how old it is.
            if (savedTime)
                setDetailSavedAt(savedTime);
        } else {
            setDetailError(describe(fetched.error));
        }
        setIsLoadingDetail(false);
        co_return;
    }

    // A reply that names another IPO is still the one asked for: keep it
    // under the requested id, on screen and in its file.
    IPODetail &detail = *fetched.value;
    detail.id = id;
    setSelectedDetail(detail);
    setDetailSavedAt(std::nullopt);
    co_await cache->saveIPODetail(detail, m_deps.clock->now());
    // A newer load of the same IPO may have started during the save; it owns
    // the spinner then.
    if (isCurrent())
        setIsLoadingDetail(false);
}

// ---- Display texts ----

QString IPOViewModel::stamp(Date moment) const
{
    return StampText::stamp(moment, m_deps.clock->now());
}

QString IPOViewModel::lastUpdatedText() const
{
    return m_lastUpdated ? stamp(*m_lastUpdated) : QString();
}

QString IPOViewModel::offlineText() const
{
    // Without a list time there is nothing to say how old the list is.
    if (!m_refreshFailed || !m_lastUpdated)
        return QString();
    return u"Offline · showing "_s % stamp(*m_lastUpdated) % u" data"_s;
}

QString IPOViewModel::listingMenuTitle() const
{
    for (const ListingDayOption &option : listingDayOptions())
        if (option.id == m_listingFilterID)
            return option.label;
    return u"All dates"_s;
}

QString IPOViewModel::headerSubtitle() const
{
    if (m_listingFilterID == allDays) {
        const QString board = m_boardFilter == IPOBoardFilter::mainboard ? u"Mainboard"_s
                              : m_boardFilter == IPOBoardFilter::sme     ? u"SME"_s
                                                                         : u"Mainboard & SME"_s;
        return board % u" · open & upcoming"_s;
    }
    const qsizetype n = filteredItems().size();
    const QString count = QString::number(n) % (n == 1 ? u" IPO"_s : u" IPOs"_s);
    if (const std::optional<QString> caption = listingFilterCaption())
        return u"Listing "_s % *caption % u" · "_s % count;
    return count % u" on selected listing date"_s;
}

QString IPOViewModel::listState() const
{
    if (m_items.isEmpty() && m_isLoading)
        return u"loading"_s;
    if (m_items.isEmpty() && m_lastError)
        return u"error"_s;
    if (filteredItems().isEmpty())
        return m_listingFilterID != allDays ? u"noDay"_s : u"noMatch"_s;
    return u"list"_s;
}

Date IPOViewModel::now() const
{
    return m_deps.clock->now();
}

std::optional<QString> IPOViewModel::detailAnchor() const
{
    return m_deps.detailAnchor ? m_deps.detailAnchor() : std::nullopt;
}

QString IPOViewModel::describe(const std::exception_ptr &error)
{
    return describeError(error);
}

QString IPOViewModel::describe(const std::exception &error)
{
    return describeError(error);
}

// ---- Setters and QML faces ----

void IPOViewModel::setItems(const QList<IPOSummary> &items)
{
    const bool changed = items != m_items;
    m_items = items;
    if (changed) {
        emit itemsChanged();
        emit listingDayOptionsChanged();
        emit countsChanged();
        emit selectedSummaryChanged();
    }
}

#define IPOVM_SETTER(Name, member, Type, signal)                                                                       \
    void IPOViewModel::Name(Type value)                                                                                \
    {                                                                                                                  \
        if (member == value)                                                                                           \
            return;                                                                                                    \
        member = std::move(value);                                                                                     \
        emit signal();                                                                                                 \
    }

IPOVM_SETTER(setIsLoading, m_isLoading, bool, isLoadingChanged)
IPOVM_SETTER(setIsRefreshingBackground, m_isRefreshingBackground, bool, isRefreshingBackgroundChanged)
IPOVM_SETTER(setLastUpdated, m_lastUpdated, std::optional<Date>, lastUpdatedChanged)
IPOVM_SETTER(setLastError, m_lastError, std::optional<QString>, lastErrorChanged)
IPOVM_SETTER(setRefreshFailed, m_refreshFailed, bool, refreshFailedChanged)
IPOVM_SETTER(setFeedNote, m_feedNote, std::optional<QString>, feedNoteChanged)
IPOVM_SETTER(setSelectedDetail, m_selectedDetail, std::optional<IPODetail>, selectedDetailChanged)
IPOVM_SETTER(setIsLoadingDetail, m_isLoadingDetail, bool, isLoadingDetailChanged)
IPOVM_SETTER(setDetailError, m_detailError, std::optional<QString>, detailErrorChanged)
IPOVM_SETTER(setDetailSavedAt, m_detailSavedAt, std::optional<Date>, detailSavedAtChanged)

#undef IPOVM_SETTER

void IPOViewModel::setSelectedID(std::optional<qint64> value)
{
    if (m_selectedID == value)
        return;
    m_selectedID = value;
    emit selectedIDChanged();
    emit selectedSummaryChanged();
}

QVariant IPOViewModel::selectedIDValue() const
{
    return m_selectedID ? QVariant(*m_selectedID) : QVariant();
}
