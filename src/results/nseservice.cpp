#include "results/nseservice.h"

#include "foundation/calendar.h"
#include "foundation/dateformat.h"
#include "foundation/numbertext.h"
#include "foundation/offthread.h"
#include "foundation/textindex.h"
#include "foundation/unicodetext.h"
#include "net/httpclient.h"
#include "records/dataserviceerror.h"
#include "results/boardmeetingrules.h"
#include "results/calendarlayout.h"

#include <QHash>
#include <QPointer>
#include <QStringDecoder>
#include <QUrlQuery>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString sourceLabel = u"Tallyport"_s;
const QString equityListLabel = u"Equity list"_s;
const QString equityListDecodeLabel = u"equity list"_s;

SourceAddress https(QStringView host)
{
    return *SourceAddress::from(QString(u"https://"_s + host));
}

const DateFormat &apiDate()
{
    static const DateFormat format(u"dd-MM-yyyy");
    return format;
}

const std::array<const DateFormat *, 3> &eventDateFormats()
{
    static const DateFormat a(u"dd-MMM-yyyy");
    static const DateFormat b(u"dd-MM-yyyy");
    static const DateFormat c(u"yyyy-MM-dd");
    static const std::array<const DateFormat *, 3> formats{&a, &b, &c};
    return formats;
}

void appendPadded(QString &out, int value, int width)
{
    const QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i)
        out += u'0';
    out += digits;
}

// "SYMBOL|yyyy-MM-dd", the form of result ids and moved keys. A day of
// this era is written in place, in one allocation.
QString dayKey(const QString &symbol, int year, int month, int day)
{
    if (year < 0 || year > 9999 || month < 0 || month > 99 || day < 0 || day > 99) {
        QString out = symbol + u'|';
        appendPadded(out, year, 4);
        out += u'-';
        appendPadded(out, month, 2);
        out += u'-';
        appendPadded(out, day, 2);
        return out;
    }
    const qsizetype n = symbol.size();
    QString out(n + 11, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(out.data());
    std::copy_n(reinterpret_cast<const char16_t *>(symbol.constData()), n, p);
    p += n;
    const auto digits = [&p](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            p[i] = char16_t(u'0' + value % 10);
        p += width;
    };
    *p++ = u'|';
    digits(year, 4);
    *p++ = u'-';
    digits(month, 2);
    *p++ = u'-';
    digits(day, 2);
    return out;
}

QCoro::Task<bool> defaultPause(std::chrono::milliseconds duration, CancellationToken token)
{
    return sleepFor(duration, std::move(token));
}

// The usual shapes of an event date, read without ICU: "15-Oct-2026",
// "15-10-2026" and "2026-10-15" with a real day. Anything else (and any
// year outside 1946…2999, where the formatters read days this cannot) is
// left to the formatters, which read the same texts the same way.
std::optional<Date> commonEventDate(QStringView t)
{
    auto number = [t](qsizetype at, qsizetype n) { return NumberText::digits(t.sliced(at, n)).value_or(-1); };
    auto monthAbbreviation = [t](qsizetype at) {
        static constexpr const char *names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                "jul", "aug", "sep", "oct", "nov", "dec"};
        char lower[3];
        for (int i = 0; i < 3; ++i) {
            const char16_t c = t[at + i].unicode();
            if (c >= u'A' && c <= u'Z')
                lower[i] = char(c - u'A' + 'a');
            else if (c >= u'a' && c <= u'z')
                lower[i] = char(c);
            else
                return -1;
        }
        for (int m = 0; m < 12; ++m)
            if (std::equal(lower, lower + 3, names[m]))
                return m + 1;
        return -1;
    };

    int year = -1, month = -1, day = -1;
    if (t.size() == 11 && t[2] == u'-' && t[6] == u'-') {
        day = number(0, 2);
        month = monthAbbreviation(3);
        year = number(7, 4);
    } else if (t.size() == 10 && t[2] == u'-' && t[5] == u'-') {
        day = number(0, 2);
        month = number(3, 2);
        year = number(6, 4);
    } else if (t.size() == 10 && t[4] == u'-' && t[7] == u'-') {
        year = number(0, 4);
        month = number(5, 2);
        day = number(8, 2);
    } else {
        return std::nullopt;
    }
    if (year < Calendar::indiaSteadyFromYear || year > 2999 || month < 1 || month > 12 || day < 1
        || day > Calendar::daysInMonth(year, month))
        return std::nullopt;
    return Calendar::india().date(year, month, day);
}

// Where an event goes in a batch: by day, then symbol; ties keep the order
// of the rows.
struct Place
{
    double day;
    CalendarLayout::ScalarKey symbol;
    qsizetype index;
    friend bool operator<(const Place &a, const Place &b)
    {
        if (a.day != b.day)
            return a.day < b.day;
        if (const int symbols = compare(a.symbol, b.symbol))
            return symbols < 0;
        return a.index < b.index;
    }
};

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Puts the events in order of their places (one per event, `places[i]`
// for `results[i]`): the small places are sorted, then each event is
// swapped into its place, in the list itself.
void sortByPlaces(QList<CompanyResult> &results, std::vector<Place> &places)
{
    if (std::is_sorted(places.begin(), places.end()))
        return;
    std::sort(places.begin(), places.end());
    std::vector<qsizetype> destination(places.size());
    for (size_t to = 0; to < places.size(); ++to)
        destination[size_t(places[to].index)] = qsizetype(to);
    for (qsizetype i = 0; i < results.size(); ++i) {
        while (destination[size_t(i)] != i) {
            const qsizetype to = destination[size_t(i)];
            std::swap(results[i], results[to]);
            std::swap(destination[size_t(i)], destination[size_t(to)]);
        }
    }
}

// Builds one batch from the rows of a reply, row by row.
//
// Its tables hold views of the rows' texts and of the texts they keep (a
// QString's data stays where it is while any copy holds it): the rows must
// outlive the builder. Many notices share a wording, a day or a company:
// each distinct wording goes through the rules once, each date text is read
// once, and a company's texts in lower case are made once for all its
// notices (which then share them).
class BatchBuilder
{
public:
    explicit BatchBuilder(qsizetype rowCount)
    {
        m_results.reserve(rowCount);
        m_places.reserve(size_t(rowCount));
        // Room for all at once: a large block given back while the rows are
        // read would be handed to the system and asked for again.
        m_readings.reserve(size_t(rowCount));
        m_meetings.reserve(size_t(rowCount));
        m_companies.reserve(size_t(rowCount));
        // Wordings and companies are mostly as many as the rows: their
        // tables are made that large at once, instead of being copied into
        // one twice as large again and again while the rows are read. Days
        // and purposes are few; their tables grow from small.
        m_purposeOf.reset(16);
        m_readingOf.reset(rowCount);
        m_meetingOf.reset(64);
        m_companyOf.reset(rowCount);
    }

    // A row's symbol and the keys of its look-ups in the two large tables
    // (wordings and companies), made a few rows before the row is added.
    struct Ahead
    {
        QString symbol;
        TextIndex::Key description;
        TextIndex::Key company;
    };

    // Reads the row's symbol and asks for the places of its wording and
    // company in their tables: with many distinct texts those tables are
    // larger than the processor's caches, and a row added a few rows later
    // then finds them there.
    void prepare(const NSEEventDTO &row, Ahead &ahead) const
    {
        ahead.symbol = row.symbol ? UnicodeText::trimmed(*row.symbol).toUpper() : QString();
        ahead.description = TextIndex::keyOf(row.bm_desc ? QStringView(*row.bm_desc) : QStringView());
        ahead.company = TextIndex::keyOf(ahead.symbol);
        m_readingOf.prefetch(ahead.description);
        m_companyOf.prefetch(ahead.company);
    }

    // `ahead` is what prepare() made of this row.
    void add(const NSEEventDTO &row, const Ahead &ahead)
    {
        if (!row.symbol)
            return;
        const QString &symbol = ahead.symbol;
        if (symbol.isEmpty() || !row.date)
            return;
        const Meeting *meeting = meetingOn(*row.date);
        if (!meeting)
            return;

        const QString purpose = row.purpose.value_or(QString());
        const QStringView description = ahead.description.text;
        const qsizetype readingAt = readingOf(ahead.description);
        noteMovedMeeting(readingAt, symbol, meeting->ymd);
        if (!isResult(readingAt, description, purposeOf(purpose)))
            return;
        const qint64 key = periodKey(readingAt, description, meeting->ymd);

        const qsizetype companyAt = companyOf(symbol, ahead.company);
        auto &events = m_companies[size_t(companyAt)].events;
        const double day = meeting->day.seconds;
        const auto same =
            std::find_if(events.cbegin(), events.cend(), [day](const Event &event) { return event.day == day; });
        if (same != events.cend()) {
            addOtherPeriod(m_results[same->resultAt], key);
            return;
        }
        events.append(Event{day, m_results.size()});
        m_places.push_back(Place{day, m_companies[size_t(companyAt)].sortKey, m_results.size()});
        m_results.append(makeResult(row, companyAt, *meeting, purpose, key));
    }

    ResultsBatch finish() &&
    {
        sortByPlaces(m_results, m_places);
        return ResultsBatch{std::move(m_results), std::move(m_movedKeys)};
    }

private:
    // What the rules say about one wording of a description.
    struct Reading
    {
        std::optional<BoardMeetingRules::Day> movedFrom;
        std::optional<std::optional<int>> periodKey; // read when first needed
        std::optional<bool> describesResults;        // asked when the purpose says nothing
    };
    struct Meeting
    {
        Date day;
        Calendar::Day ymd;
    };
    // One of a company's events: its day and where its result is. A company
    // has few, so they are looked through one by one.
    struct Event
    {
        double day;
        qsizetype resultAt;
    };
    struct Company
    {
        QString symbol;
        QString name;
        QString nameLower;
        QString symbolLower;
        QVarLengthArray<Event, 1> events;
        // The symbol's key in the batch's order, made while its text is at
        // hand; it points at `symbol`, which stays where it is (there is room
        // for a company per row).
        CalendarLayout::ScalarKey sortKey;
    };

    // The meeting day a date text names; null when it names none.
    const Meeting *meetingOn(const QString &dateText)
    {
        const qsizetype at = m_meetingOf.findOrInsert(dateText, qsizetype(m_meetings.size()));
        if (at == qsizetype(m_meetings.size())) {
            std::optional<Meeting> read;
            if (const std::optional<Date> day = NSEService::parseEventDate(dateText))
                read = Meeting{*day, Calendar::india().day(*day)};
            m_meetings.push_back(read);
        }
        const std::optional<Meeting> &meeting = m_meetings[size_t(at)];
        return meeting ? &*meeting : nullptr;
    }

    // The index of a description's reading, made on its first sight (when
    // the rules are asked whether it moves a meeting).
    qsizetype readingOf(const TextIndex::Key &description)
    {
        const qsizetype at = m_readingOf.findOrInsert(description, qsizetype(m_readings.size()));
        if (at == qsizetype(m_readings.size()))
            m_readings.push_back(Reading{notice(at, description.text).movedFrom(), {}, {}});
        return at;
    }

    // The rules' working forms of a description, written into one room; it
    // holds the description last asked about.
    BoardMeetingRules::Notice &notice(qsizetype readingAt, QStringView description)
    {
        if (m_noticeOf != readingAt) {
            m_notice.reset(description);
            m_noticeOf = readingAt;
        }
        return m_notice;
    }

    // A notice that moves the symbol's meeting away from another day keeps
    // that day as a moved key.
    void noteMovedMeeting(qsizetype readingAt, const QString &symbol, const Calendar::Day &ymd)
    {
        const auto &moved = m_readings[size_t(readingAt)].movedFrom;
        if (moved && (moved->year != ymd.year || moved->month != ymd.month || moved->day != ymd.day))
            m_movedKeys.insert(dayKey(symbol, moved->year, moved->month, moved->day));
    }

    // What a purpose says about its notices (see
    // BoardMeetingRules::purposeSaysResult), read once per distinct purpose:
    // there are few, and the rules then read each description once, not
    // once for each purpose it comes with.
    std::optional<bool> purposeOf(const QString &purpose)
    {
        const qsizetype at = m_purposeOf.findOrInsert(purpose, qsizetype(m_purposes.size()));
        if (at == qsizetype(m_purposes.size()))
            m_purposes.push_back(BoardMeetingRules::purposeSaysResult(purpose));
        return m_purposes[size_t(at)];
    }

    bool isResult(qsizetype readingAt, QStringView description, std::optional<bool> purposeSays)
    {
        if (purposeSays)
            return *purposeSays;
        Reading &reading = m_readings[size_t(readingAt)];
        if (!reading.describesResults)
            reading.describesResults = notice(readingAt, description).describesResults();
        return *reading.describesResults;
    }

    // The period the event reports on. A period that ends after the
    // meeting's own month cannot be the one it reports on (a misread or
    // mistyped year): the meeting day's quarter is the better guess.
    qint64 periodKey(qsizetype readingAt, QStringView description, const Calendar::Day &ymd)
    {
        Reading &reading = m_readings[size_t(readingAt)];
        if (!reading.periodKey)
            reading.periodKey = notice(readingAt, description).periodKey();
        const std::optional<int> named = *reading.periodKey;
        return named && *named <= qint64(ymd.year) * 100 + ymd.month
                   ? *named
                   : BoardMeetingRules::fallbackKey(ymd.year, ymd.month, ymd.day);
    }

    // `key` is the key of `symbol`, whose data the company keeps.
    qsizetype companyOf(const QString &symbol, const TextIndex::Key &key)
    {
        const qsizetype at = m_companyOf.findOrInsert(key, qsizetype(m_companies.size()));
        if (at == qsizetype(m_companies.size())) {
            Company &company =
                m_companies.emplace_back(Company{symbol, {}, {}, UnicodeText::lowercased(symbol), {}, {}});
            company.sortKey = CalendarLayout::ScalarKey::of(company.symbol);
        }
        return at;
    }

    // A second notice of an event (same company, same day) adds the period
    // it names, when that is another one.
    static void addOtherPeriod(CompanyResult &earlier, qint64 key)
    {
        if (key == earlier.periodKey)
            return;
        if (!earlier.otherPeriodKeys)
            earlier.otherPeriodKeys = QList<qint64>{key};
        else if (!earlier.otherPeriodKeys->contains(key))
            earlier.otherPeriodKeys->append(key);
    }

    CompanyResult makeResult(const NSEEventDTO &row, qsizetype companyAt, const Meeting &meeting,
                             const QString &purpose, qint64 key)
    {
        Company &company = m_companies[size_t(companyAt)];
        QString name = row.company ? UnicodeText::trimmed(*row.company) : QString();
        if (name.isEmpty())
            name = company.symbol;
        if (company.nameLower.isNull() || company.name != name) {
            company.name = name;
            company.nameLower = UnicodeText::lowercased(name);
        }
        CompanyResult result;
        result.id = dayKey(company.symbol, meeting.ymd.year, meeting.ymd.month, meeting.ymd.day);
        result.symbol = company.symbol;
        result.name = company.name;
        result.resultDate = meeting.day;
        result.purpose = purpose;
        result.description = row.bm_desc.value_or(QString());
        result.periodKey = key;
        result.symbolLower = company.symbolLower;
        result.nameLower = company.nameLower;
        return result;
    }

    QList<CompanyResult> m_results;
    std::vector<Place> m_places; // one per result, where it goes
    QSet<QString> m_movedKeys;

    std::vector<std::optional<bool>> m_purposes;
    TextIndex m_purposeOf;

    std::vector<Reading> m_readings;
    TextIndex m_readingOf;
    BoardMeetingRules::Notice m_notice;
    qsizetype m_noticeOf = -1;

    std::vector<std::optional<Meeting>> m_meetings;
    TextIndex m_meetingOf;

    std::vector<Company> m_companies;
    TextIndex m_companyOf;
};

} // namespace

NSEService::Hosts NSEService::Hosts::standard()
{
    return Hosts{https(u"www.nseindia.com"), https(u"nsearchives.nseindia.com"), https(u"archives.nseindia.com")};
}

NSEService::NSEService(Hosts hosts, QObject *parent)
    : QObject(parent)
    , m_hosts(std::move(hosts))
    , m_pause(&defaultPause)
{
    HttpClient::Options options;
    options.requestTimeout = 35s;
    options.resourceTimeout = 60s;
    options.reloadIgnoringCache = true;
    // The exchange's largest replies: a 92-day window of the event calendar
    // in a results season (about 5,000 notices, some 1.5 MB) and the equity
    // list (about 0.3 MB).
    options.largestBody = largestReplyBytes;
    // A child, so that this object is already gone for its tasks when the
    // client aborts what is still running.
    m_http = new HttpClient(options, this);
}

NSEService::~NSEService() = default;

QString NSEService::userAgent()
{
    return u"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
           u"Chrome/131.0.0.0 Safari/537.36"_s;
}

QCoro::Task<void> NSEService::warmUpSession(CancellationToken token)
{
    if (m_didWarmUp)
        co_return;

    HttpRequest request;
    request.url = m_hosts.web.url(u"/"_s);
    request.timeout = 60s;
    request.setHeader("User-Agent", userAgent().toUtf8());
    request.setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");

    QPointer<NSEService> self(this);
    try {
        co_await m_http->send(request, token);
    } catch (const std::exception &) {
        // The visit only collects cookies; a failed one is no failure.
    }
    if (!self)
        throw TransportError(TransportFailureKind::cancelled);
    m_didWarmUp = true;
}

QCoro::Task<QList<NSEEventDTO>> NSEService::fetchEventCalendar(QString fromDate, QString toDate, bool isRetry,
                                                               CancellationToken token)
{
    QUrlQuery query;
    query.addQueryItem(u"index"_s, u"equities"_s);
    query.addQueryItem(u"from_date"_s, fromDate);
    query.addQueryItem(u"to_date"_s, toDate);
    HttpRequest request;
    request.url = m_hosts.web.url(u"/api/event-calendar"_s, query);
    if (!request.url.isValid())
        throw DataServiceError::network(u"Invalid event-calendar URL"_s);
    request.timeout = 60s;
    request.setHeader("User-Agent", userAgent().toUtf8());
    request.setHeader("Accept", "application/json, text/plain, */*");
    request.setHeader("Referer", m_hosts.web.url(u"/companies-listing/corporate-filings-event-calendar"_s).toEncoded());
    request.setHeader("Origin", m_hosts.web.origin().toUtf8());

    QPointer<NSEService> self(this);
    HttpResponse response = co_await m_http->send(request, token);
    if (!self)
        throw TransportError(TransportFailureKind::cancelled);

    if (response.statusCode < 0)
        throw DataServiceError::network(u"Invalid response"_s);
    if ((response.statusCode == 401 || response.statusCode == 403) && !isRetry) {
        m_didWarmUp = false;
        co_await warmUpSession(token);
        co_return co_await fetchEventCalendar(fromDate, toDate, true, token);
    }
    if (!response.isSuccess())
        throw DataServiceError::badStatus(response.statusCode, sourceLabel);
    if (response.bodyTooLarge)
        throw DataServiceError::decode(sourceLabel);
    if (response.body.isEmpty() || response.body == "[]")
        co_return QList<NSEEventDTO>();

    // Read on a worker: a results season's reply holds thousands of notices.
    auto reading = OffThread::run([body = std::move(response.body)] { return decodeEventRows(body); });
    auto rows = co_await std::move(reading);
    if (!self || token.isCancelled())
        throw TransportError(TransportFailureKind::cancelled);
    if (!rows)
        throw DataServiceError::decode(sourceLabel);
    co_return std::move(*rows);
}

QCoro::Task<ResultsBatch> NSEService::fetchResults(Date from, Date to, CancellationToken token)
{
    QPointer<NSEService> self(this);
    co_await warmUpSession(token);

    const Calendar &ist = Calendar::india();
    const Date start = ist.startOfDay(from);
    const Date end = ist.startOfDay(to);
    const qint64 span = ist.daysBetween(start, end);

    // Each request's rows stay as they came: they are joined on the worker
    // that builds the batch, not copied here between two frames.
    QList<QList<NSEEventDTO>> parts;
    qsizetype rowCount = 0;
    Date cursor = start;
    while (cursor <= end) {
        const Date chunkEnd = std::min(ist.addingDays(cursor, maxDaysPerRequest - 1), end);
        parts.append(co_await fetchEventCalendar(apiDate().format(cursor), apiDate().format(chunkEnd), false, token));
        rowCount += parts.constLast().size();
        if (!self)
            throw TransportError(TransportFailureKind::cancelled);
        const Date next = ist.addingDays(chunkEnd, 1);
        if (next <= end) {
            // Cut short by cancellation, the pause just ends; the next request
            // then stops on the fired token.
            co_await m_pause(chunkPause, token);
            if (!self)
                throw TransportError(TransportFailureKind::cancelled);
        }
        cursor = next;
    }

    if (rowCount == 0 && span >= 29)
        throw DataServiceError::empty();
    auto building = OffThread::run([parts = std::move(parts), rowCount]() mutable {
        QList<NSEEventDTO> rows;
        rows.reserve(rowCount);
        for (QList<NSEEventDTO> &part : parts)
            rows.append(std::move(part));
        parts.clear();
        return buildBatch(rows);
    });
    ResultsBatch batch = co_await std::move(building);
    if (!self || token.isCancelled())
        throw TransportError(TransportFailureKind::cancelled);
    co_return batch;
}

QCoro::Task<QSet<QString>> NSEService::fetchMainboardSymbols(CancellationToken token)
{
    QPointer<NSEService> self(this);
    std::exception_ptr lastFailure = std::make_exception_ptr(DataServiceError::empty());

    const std::array<SourceAddress, 2> hosts{m_hosts.primaryArchive, m_hosts.legacyArchive};
    for (const SourceAddress &host : hosts) {
        HttpRequest request;
        request.url = host.url(u"/content/equities/EQUITY_L.csv"_s);
        request.timeout = 20s;
        request.setHeader("User-Agent", userAgent().toUtf8());
        request.setHeader("Referer", m_hosts.web.url(u"/"_s).toEncoded());

        HttpResponse response;
        bool transferred = false;
        try {
            response = co_await m_http->send(request, token);
            transferred = true;
        } catch (const TransportError &) {
            lastFailure = std::current_exception();
        }
        if (!self)
            throw TransportError(TransportFailureKind::cancelled);
        if (!transferred)
            continue;

        if (!response.isSuccess()) {
            lastFailure = std::make_exception_ptr(DataServiceError::badStatus(response.statusCode, equityListLabel));
            continue;
        }
        if (response.bodyTooLarge) {
            lastFailure = std::make_exception_ptr(DataServiceError::decode(equityListDecodeLabel));
            continue;
        }

        auto reading = OffThread::run([body = std::move(response.body)] {
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            QString text = utf8(body);
            if (utf8.hasError())
                text = QString::fromLatin1(body); // every byte string is Latin-1
            return parseEquityList(text);
        });
        QSet<QString> symbols = co_await std::move(reading);
        if (!self || token.isCancelled())
            throw TransportError(TransportFailureKind::cancelled);
        if (symbols.size() > 500)
            co_return symbols;
        lastFailure = std::make_exception_ptr(DataServiceError::decode(equityListDecodeLabel));
    }
    std::rethrow_exception(lastFailure);
}

std::optional<QList<NSEEventDTO>> NSEService::decodeEventRows(QByteArrayView body)
{
    return Json::decode<QList<NSEEventDTO>>(body);
}

std::optional<Date> NSEService::parseEventDate(QStringView text)
{
    const QStringView trimmed = UnicodeText::trimmedView(text);
    if (const auto day = commonEventDate(trimmed))
        return day;
    for (const DateFormat *format : eventDateFormats())
        if (const auto instant = format->parse(trimmed))
            return Calendar::india().startOfDay(*instant);
    return std::nullopt;
}

ResultsBatch NSEService::buildBatch(const QList<NSEEventDTO> &rows)
{
    BatchBuilder builder(rows.size());
    constexpr qsizetype ahead = 8;
    std::array<BatchBuilder::Ahead, ahead> prepared;
    for (qsizetype i = 0; i < rows.size() + ahead; ++i) {
        if (const qsizetype at = i - ahead; at >= 0)
            builder.add(rows[at], prepared[size_t(at % ahead)]);
        if (i < rows.size())
            builder.prepare(rows[i], prepared[size_t(i % ahead)]);
    }
    return std::move(builder).finish();
}

QSet<QString> NSEService::parseEquityList(QStringView text)
{
    QSet<QString> symbols;
    qsizetype lineStart = 0;
    bool firstLine = true;
    const qsizetype n = text.size();
    while (lineStart < n) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < n && !isLineBreak(text[lineEnd]))
            ++lineEnd;
        const QStringView line = text.mid(lineStart, lineEnd - lineStart);
        // CR LF is one break.
        lineStart = lineEnd + 1;
        if (lineEnd < n && text[lineEnd] == u'\r' && lineEnd + 1 < n && text[lineEnd + 1] == u'\n')
            ++lineStart;

        if (firstLine) {
            firstLine = false;
            continue;
        }
        const qsizetype comma = line.indexOf(u',');
        if (comma < 0)
            continue;
        const QString symbol = UnicodeText::trimmedSpaces(line.left(comma)).toUpper();
        if (!symbol.isEmpty())
            symbols.insert(symbol);
    }
    return symbols;
}
