/*
 * Plays the web sources of the results calendar from one set of made-up companies, and builds a
 * real view model that talks to them. Companies go into notices, mainboard and caps; the server's
 * handlers read these at each request, so a test may change them, or the status fields, between
 * loads. The same data can be written straight into a cache, for a start with stored results.
 * Calendar, services and server share one event loop, so waiting for a task also serves its
 * requests.
 */
#include "support/resultsworld.h"

#include "foundation/calendar.h"
#include "foundation/dateformat.h"
#include "net/sourceaddress.h"
#include "results/calendarviewmodel.h"
#include "results/marketcapservice.h"
#include "results/nseservice.h"
#include "support/taskrunner.h"
#include "support/testdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;
using Reply = LoopbackServer::Reply;

Date ResultsWorld::defaultNow()
{
    return TestData::at(2025, 8, 14, 11);
}

ResultsWorld::ResultsWorld(Date now)
    : clock(std::make_shared<FixedClock>(now))
{
    cache = std::make_shared<DataCache>(folder.path(), clock);
    server.on("GET", u"/"_s).reply(Reply::text(200, "home"));
    // The handlers capture this and look at the fields when a request comes, not now.
    server.on("GET", u"/api/event-calendar"_s).respond([this](const LoopbackServer::Request &r) {
        return calendarReply(r);
    });
    server.on("GET", u"/content/equities/EQUITY_L.csv"_s).respond([this](const LoopbackServer::Request &) {
        if (mainboardStatus != 200)
            return Reply::text(mainboardStatus, "missing");
        QByteArray csv = "SYMBOL,NAME OF COMPANY, SERIES\n";
        // Adds FILL0 to FILL500 ahead of the test's own symbols. writeWarmCache stores the same
        // names, so the two must change together.
        for (int i = 0; i < 501; ++i)
            csv += "FILL" + QByteArray::number(i) + ",Filler,EQ\n";
        for (const QString &symbol : std::as_const(mainboard))
            csv += symbol.toUtf8() + ",Company,EQ\n";
        return Reply::text(200, csv);
    });
    server.on("POST", u"/india/scan"_s).respond([this](const LoopbackServer::Request &) {
        QJsonArray data;
        // Every known cap is sent, whatever the request asks for. A symbol ABC with cap 5e9 gives
        // s "NSE:ABC" and d ["ABC", 5e9]; a company without a cap has no row at all.
        for (auto it = caps.cbegin(); it != caps.cend(); ++it)
            data.append(
                QJsonObject{{u"s"_s, QString(u"NSE:"_s + it.key())}, {u"d"_s, QJsonArray{it.key(), it.value()}}});
        return Reply::json(QJsonDocument(QJsonObject{{u"totalCount"_s, data.size()}, {u"data"_s, data}})
                               .toJson(QJsonDocument::Compact));
    });
}

ResultsWorld::~ResultsWorld()
{
    // Let the cancelled tasks of the view model run to their end first.
    const QList<TaskHandle> tasks = calendarTasks();
    // The handles are copied first, because the model that gives them out is destroyed here. The
    // wait comes while the server, cache and clock still exist, as the members are destroyed only
    // after this body.
    m_calendar.reset();
    LoopbackServer::waitUntil(
        [&] { return std::all_of(tasks.cbegin(), tasks.cend(), [](const TaskHandle &t) { return t.isFinished(); }); });
}

QList<TaskHandle> ResultsWorld::calendarTasks() const
{
    if (!m_calendarModel)
        return {};
    return {m_calendarModel->loadTask(), m_calendarModel->coverageTask(), m_calendarModel->searchTask()};
}

std::unique_ptr<CalendarViewModel> ResultsWorld::takeCalendar()
{
    // Makes sure there is a model to hand over. m_calendarModel stays set after the move, so while
    // the model lives calendar() still returns it, and a second take gives a null pointer.
    calendar();
    return std::move(m_calendar);
}

// Without a cap the company is still in the calendar and on the mainboard, but missing from the
// scan reply.
void ResultsWorld::addCompany(const QString &symbol, const QString &name, Date day, std::optional<double> cap)
{
    notices.append(Notice{symbol, name, day});
    mainboard.append(symbol);
    if (cap)
        caps.insert(symbol, *cap);
}

void ResultsWorld::addCompanies(int count, quint32 seed)
{
    static const QStringList first{u"Arvind"_s,  u"Bharat"_s, u"Coastal"_s,  u"Deccan"_s,  u"Eastern"_s,
                                   u"Fortune"_s, u"Ganga"_s,  u"Himalaya"_s, u"Indus"_s,   u"Jaipur"_s,
                                   u"Kaveri"_s,  u"Lotus"_s,  u"Malabar"_s,  u"Narmada"_s, u"Orient"_s};
    static const QStringList second{u"Steel"_s,   u"Textiles"_s,  u"Pharma"_s, u"Motors"_s, u"Finance"_s,
                                    u"Cements"_s, u"Chemicals"_s, u"Power"_s,  u"Foods"_s,  u"Logistics"_s};
    // The same seed, count and clock give the same companies. The draws share one generator, so
    // adding or moving one changes all that follow.
    QRandomGenerator random(seed);
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(clock->now());
    for (int i = 0; i < count; ++i) {
        const QString name = first[int(random.bounded(first.size()))] + u' '
                             + second[int(random.bounded(second.size()))] + u" Limited"_s;
        // Arvind Steel Limited at index 0 becomes ARVSTE0; the index keeps symbols apart when
        // names repeat.
        const QString symbol = name.left(3).toUpper() + name.section(u' ', 1, 1).left(3).toUpper() + QString::number(i);
        // Weekdays from three weeks back to five weeks ahead.
        Date day = india.addingDays(today, int(random.bounded(-21, 36)));
        // The upper bound above is exclusive, so draws run from −21 to 35. Days numbered 7 and 1
        // follow each other, so a draw of 35 that lands on day 7 ends at 37.
        while (india.weekday(day) == 1 || india.weekday(day) == 7)
            day = india.addingDays(day, 1);
        std::optional<double> cap;
        // About nine in ten companies get a cap, from 5e7 (50 × 1e7 / 10) to just under 2e12; the
        // rest cover the case of an unknown cap.
        if (random.bounded(10) < 9)
            cap = double(random.bounded(50, 2'000'000)) * 1e7 / 10.0;
        addCompany(symbol, name, day, cap);
    }
}

LoopbackServer::Reply ResultsWorld::calendarReply(const LoopbackServer::Request &request) const
{
    // A held calendar comes before the status: the request stays open, and the load stays
    // unfinished until the client gives up.
    if (holdCalendar)
        return Reply::stalled();
    if (calendarStatus != 200)
        return Reply::text(calendarStatus, "refused");
    static const DateFormat query(u"dd-MM-yyyy");
    const auto from = query.parse(request.queryValue(u"from_date"));
    const auto to = query.parse(request.queryValue(u"to_date"));
    if (!from || !to)
        return Reply::text(400, "bad dates");
    QJsonArray rows;
    for (const Notice &notice : notices) {
        // Both ends count, so a notice on from_date or on to_date is returned.
        if (*from <= notice.day && notice.day <= *to)
            rows.append(noticeRow(notice));
    }
    return Reply::json(QJsonDocument(rows).toJson(QJsonDocument::Compact));
}

QJsonObject ResultsWorld::noticeRow(const Notice &notice) const
{
    static const DateFormat rowDate(u"dd-MMM-yyyy");
    // Quarters end in March, June, September or December: month 6 gives day 30, month 12 gives day
    // 31. If the calendar yields no date, the notice's own day is used.
    const int lastDay = notice.quarterEndMonth == 6 || notice.quarterEndMonth == 9 ? 30 : 31;
    const auto quarterEnd = Calendar::india().date(notice.quarterEndYear, notice.quarterEndMonth, lastDay);
    return QJsonObject{
        {u"symbol"_s, notice.symbol},
        {u"company"_s, notice.name},
        {u"purpose"_s, u"Financial Results"_s},
        {u"bm_desc"_s, QString(u"To consider and approve the Financial Results for the quarter ended "_s
                               + rowDate.format(quarterEnd.value_or(notice.day)))},
        {u"date"_s, rowDate.format(notice.day)},
    };
}

// Takes the notices through the same rows the server sends and the service's own batch building,
// so expected results follow any change to either. No date range is applied here.
QList<CompanyResult> ResultsWorld::events() const
{
    QList<NSEEventDTO> rows;
    for (const Notice &notice : notices) {
        const QJsonObject row = noticeRow(notice);
        NSEEventDTO dto;
        dto.symbol = row.value(u"symbol"_s).toString();
        dto.company = row.value(u"company"_s).toString();
        dto.purpose = row.value(u"purpose"_s).toString();
        dto.bm_desc = row.value(u"bm_desc"_s).toString();
        dto.date = row.value(u"date"_s).toString();
        rows.append(dto);
    }
    return NSEService::buildBatch(rows).results;
}

void ResultsWorld::writeWarmCache(DataCache &target, Date savedAt) const
{
    // Each save is run to its end before the next. The cap count equals the totalCount of the scan
    // reply, and the events are stored with a start 100 days before today.
    const Calendar &india = Calendar::india();
    const Date today = india.startOfDay(clock->now());
    QSet<QString> symbols(mainboard.cbegin(), mainboard.cend());
    for (int i = 0; i < 501; ++i)
        symbols.insert(u"FILL"_s + QString::number(i));
    runTask(target.saveEvents(events(), {}, india.addingDays(today, -100), savedAt));
    runTask(target.saveMainboard(symbols));
    runTask(target.saveCaps(caps, caps.size()));
}

CalendarViewModel &ResultsWorld::calendar()
{
    // Built on first use and kept, so later calls return the same model with its state.
    if (!m_calendarModel) {
        const auto address = SourceAddress::from(server.origin());
        auto nse = std::make_shared<NSEService>(NSEService::Hosts{*address, *address, *address});
        // Replaces the service's pauses with one that ends at once, yet still reports a cancelled
        // token as false.
        nse->setPause([](std::chrono::milliseconds, CancellationToken token) -> QCoro::Task<bool> {
            co_return !token.isCancelled();
        });
        CalendarViewModel::Dependencies dependencies;
        dependencies.nse = nse;
        dependencies.mcap = std::make_shared<MarketCapService>(*address);
        dependencies.cache = cache;
        dependencies.clock = clock;
        dependencies.launchQuarter = [] { return qint64(0); };
        dependencies.bundleIdentifier = u"com.example.orvane"_s;
        dependencies.searchDelay = std::chrono::milliseconds(120);
        m_calendar = std::make_unique<CalendarViewModel>(std::move(dependencies));
        m_calendarModel = m_calendar.get();
    }
    return *m_calendarModel;
}

// False means the time limit passed first.
bool ResultsWorld::finish(const TaskHandle &task)
{
    return LoopbackServer::waitUntil([&] { return task.isFinished(); });
}

// True says only that the load has ended; whether it succeeded must be read from the model.
bool ResultsWorld::loadCalendar(bool force)
{
    return finish(calendar().start(force));
}
