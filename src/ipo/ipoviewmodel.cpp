/*
 * Joins the list loader, the filters, the selection and the presenter into the one object the
 * views talk to. The loader owns the list; the filters and the selection read that same list, and
 * the loader's hooks call back here once a list is shown or a load has settled. Signals of the
 * parts are passed on as the view model's own, and further connections derive the signals of the
 * combined texts from them.
 */
#include "ipo/ipoviewmodel.h"

#include "foundation/record.h"
#include "ipo/ipodaytimer.h"
#include "ipo/list/ipolistmodel.h"
#include "records/dataserviceerror.h"

#include <algorithm>

IPOViewModel::IPOViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.feed && m_deps.cache && m_deps.clock);
    m_dayTimer = new IPODayTimer(m_deps.clock, this);
    // The loader comes first because the filters and the selection are built on its items(). Its
    // hooks look up m_filters when they are called, not now, so no load may show a list before the
    // filters are created below.
    m_loader = new IPOListLoader(m_deps.feed, m_deps.cache, m_deps.clock, m_deps.bundleIdentifier,
                                 IPOListLoader::Hooks{
                                     .listShown = [this] { m_filters->recompute(); },
                                     .settled = [this] { applyLaunchSelection(); },
                                 },
                                 this);
    m_filters = new IPOFilters(m_loader->items(), m_deps.clock, this);
    m_selection = new IPOSelection(m_loader->items(), m_deps.feed, m_deps.cache, m_deps.clock, this);
    // The presenter holds plain references to the loader and the filters. Both are children of
    // this object, deleted in QObject's destructor, so they outlast this member.
    m_presenter = std::make_unique<IPOListPresenter>(*m_loader, *m_filters, m_deps.clock);

    // The parts' signals are the view model's own.
    connect(m_loader, &IPOListLoader::itemsChanged, this, [this] {
        // The day options, the counts and the selected summary are all read from the list, so a
        // new list may change them without a change in the filters or the selection.
        emit itemsChanged();
        emit listingDayOptionsChanged();
        emit countsChanged();
        emit selectedSummaryChanged();
    });
    connect(m_loader, &IPOListLoader::isLoadingChanged, this, &IPOViewModel::isLoadingChanged);
    connect(m_loader, &IPOListLoader::isRefreshingBackgroundChanged, this,
            &IPOViewModel::isRefreshingBackgroundChanged);
    connect(m_loader, &IPOListLoader::lastUpdatedChanged, this, &IPOViewModel::lastUpdatedChanged);
    connect(m_loader, &IPOListLoader::lastErrorChanged, this, &IPOViewModel::lastErrorChanged);
    connect(m_loader, &IPOListLoader::refreshFailedChanged, this, &IPOViewModel::refreshFailedChanged);
    connect(m_loader, &IPOListLoader::feedNoteChanged, this, &IPOViewModel::feedNoteChanged);

    connect(m_filters, &IPOFilters::boardFilterChanged, this, &IPOViewModel::boardFilterChanged);
    connect(m_filters, &IPOFilters::listingFilterIDChanged, this, &IPOViewModel::listingFilterIDChanged);
    connect(m_filters, &IPOFilters::searchQueryChanged, this, &IPOViewModel::searchQueryChanged);
    connect(m_filters, &IPOFilters::listingDayOptionsChanged, this, &IPOViewModel::listingDayOptionsChanged);
    connect(m_filters, &IPOFilters::countsChanged, this, &IPOViewModel::countsChanged);
    connect(m_filters, &IPOFilters::filteredItemsChanged, this, &IPOViewModel::filteredItemsChanged);

    connect(m_selection, &IPOSelection::selectedIDChanged, this, &IPOViewModel::selectedIDChanged);
    connect(m_selection, &IPOSelection::selectedSummaryChanged, this, &IPOViewModel::selectedSummaryChanged);
    connect(m_selection, &IPOSelection::selectedDetailChanged, this, &IPOViewModel::selectedDetailChanged);
    connect(m_selection, &IPOSelection::isLoadingDetailChanged, this, &IPOViewModel::isLoadingDetailChanged);
    connect(m_selection, &IPOSelection::detailErrorChanged, this, &IPOViewModel::detailErrorChanged);
    connect(m_selection, &IPOSelection::detailSavedAtChanged, this, &IPOViewModel::detailSavedAtChanged);

    // The texts made of several states follow each of them.
    connect(this, &IPOViewModel::lastUpdatedChanged, this, &IPOViewModel::lastUpdatedTextChanged);
    // A loop over the signals works because they share one signature; each is chained to the
    // signal of the text that depends on it.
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
        // The header's subtitle follows through the connection made above.
        emit listingDayOptionsChanged();
        emit dayChanged();
    });
}

IPOViewModel::~IPOViewModel()
{
    // Tasks woken by the cancellation below must find their part gone.
    m_filters->close();
    m_selection->close();
    // The loader closes after the selection because a detail reload may be waiting for the list
    // load: when that wait ends, the selection already counts as gone. Closing here also comes
    // before the members that the loader's hooks reach through this object are destroyed.
    m_loader->close();
}

void IPOViewModel::refresh()
{
    // The handle lets the detail reload wait for this very list load. With nothing selected,
    // reloadAfter() does nothing.
    const TaskHandle listLoad = start(true);
    m_selection->reloadAfter(listLoad);
}

void IPOViewModel::refreshIfStale()
{
    if (m_loader->isStale())
        refresh();
}

void IPOViewModel::startIfEmpty()
{
    // A load already under way (the shell starts one as the tab is chosen)
    // is the one to wait for: starting another would only fetch twice.
    if (m_loader->isIdleAndEmpty())
        start(false);
}

void IPOViewModel::applyLaunchSelection()
{
    // This runs whenever a load settles. An empty list does not use up the one attempt, so a later
    // load that brings rows can still apply the launch selection.
    if (m_didApplyLaunchSelection || items().isEmpty())
        return;
    // Set before the checks below, so a selection already made, or a launch id that is not listed,
    // ends the matter for good.
    m_didApplyLaunchSelection = true;
    if (selectedID())
        return;
    const qint64 id = m_deps.launchIPO ? m_deps.launchIPO() : 0;
    if (id < 1)
        return;
    const bool listed =
        std::any_of(items().cbegin(), items().cend(), [id](const IPOSummary &item) { return item.id == id; });
    if (listed)
        selectIPO(id, false);
}

QString IPOViewModel::boardFilterText() const
{
    return rawValue(boardFilter());
}

void IPOViewModel::setBoardFilterText(const QString &text)
{
    // A text that names no board filter leaves the current one as it is.
    if (const auto filter = enumFromRawValue<IPOBoardFilter>(text))
        setBoardFilter(*filter);
}

std::optional<QString> IPOViewModel::detailAnchor() const
{
    // The hook is optional; without one there is no anchor.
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

QVariant IPOViewModel::selectedIDValue() const
{
    const std::optional<qint64> id = selectedID();
    // Without a selection QML sees undefined. The test is on the optional, not on the number, so
    // an id of 0 would still be passed on as a value.
    return id ? QVariant(*id) : QVariant();
}
