#pragma once

#include "foundation/cancellation.h"
#include "foundation/date.h"
#include "foundation/record.h"
#include "net/sourceaddress.h"
#include "records/companyresult.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class HttpClient;

// One row of the exchange's event-calendar reply. Read strictly: a field of
// any kind other than text or null fails the whole reply.
struct NSEEventDTO
{
    std::optional<QString> symbol;
    std::optional<QString> company;
    std::optional<QString> purpose;
    std::optional<QString> bm_desc;
    std::optional<QString> date;

    static constexpr const char *typeName = "NSEEventDTO";
    static constexpr auto fields()
    {
        using R = NSEEventDTO;
        return std::make_tuple(Record::field("symbol", &R::symbol), Record::field("company", &R::company),
                               Record::field("purpose", &R::purpose), Record::field("bm_desc", &R::bm_desc),
                               Record::field("date", &R::date));
    }
};

// The result events and moved-meeting keys built from one set of notices.
struct ResultsBatch
{
    // Sorted by meeting day, then symbol. Moved meetings are still here;
    // hiding them is the caller's work.
    QList<CompanyResult> results;
    // "SYMBOL|yyyy-MM-dd": a day from which that symbol's meeting was moved away.
    QSet<QString> movedKeys;
};

// The client of the stock exchange's public web endpoints: the event
// calendar of board meetings and the list of listed equities.
//
// Requests overlap freely (two fetches may run at once and each may warm up);
// the object itself lives on the main thread. Replies are read on a worker
// thread (the static readers below are safe on any thread), so that a large
// one never holds up the window; a task cancelled meanwhile drops what was
// read. A task that is cancelled, or outlives the service, ends with a
// cancelled transport failure.
class NSEService : public QObject
{
    Q_OBJECT
public:
    // Where the exchange's pages live.
    struct Hosts
    {
        SourceAddress web;            // home page, event calendar
        SourceAddress primaryArchive; // equity list, first choice
        SourceAddress legacyArchive;  // equity list, fallback
        static Hosts standard();
    };

    // The pause between two calendar requests; true when it ran its full length.
    using Pause = std::function<QCoro::Task<bool>(std::chrono::milliseconds, CancellationToken)>;

    static constexpr std::chrono::milliseconds chunkPause{350};
    static constexpr int maxDaysPerRequest = 92;
    // The longest reply taken from the exchange; a longer one is unreadable
    // data, and is stopped as soon as it passes this.
    static constexpr qint64 largestReplyBytes = 8 * 1024 * 1024;

    explicit NSEService(Hosts hosts = Hosts::standard(), QObject *parent = nullptr);
    ~NSEService() override;

    const Hosts &hosts() const
    {
        return m_hosts;
    }
    // Replaces the pause between calendar requests (tests make it instant).
    void setPause(Pause pause)
    {
        m_pause = std::move(pause);
    }
    // The HTTP client of this source (tests shorten its time-outs).
    HttpClient &http() const
    {
        return *m_http;
    }

    static QString userAgent();

    // Visits the home page once for its cookies; never fails.
    QCoro::Task<void> warmUpSession(CancellationToken token = {});
    // The notices of the days fromDate…toDate ("dd-MM-yyyy"). On a first
    // refusal (401/403) the home page is visited again and the call repeated once.
    QCoro::Task<QList<NSEEventDTO>> fetchEventCalendar(QString fromDate, QString toDate, bool isRetry,
                                                       CancellationToken token = {});
    // All result events from the day of `from` to the day of `to`, both
    // included, fetched in chunks of at most 92 days.
    QCoro::Task<ResultsBatch> fetchResults(Date from, Date to, CancellationToken token = {});
    // The symbols of the exchange's equity list (more than 500 of them).
    QCoro::Task<QSet<QString>> fetchMainboardSymbols(CancellationToken token = {});

    // The rows of an event-calendar reply body, read strictly; nothing when
    // the body is not a JSON array of such rows.
    static std::optional<QList<NSEEventDTO>> decodeEventRows(QByteArrayView body);
    // The start of the day (India time) named by "dd-MMM-yyyy", "dd-MM-yyyy"
    // or "yyyy-MM-dd", blanks around it allowed.
    static std::optional<Date> parseEventDate(QStringView text);
    // The result events of a set of notices, and the days meetings moved away from.
    static ResultsBatch buildBatch(const QList<NSEEventDTO> &rows);
    // The symbols of the equity list's text (CSV, header line first).
    static QSet<QString> parseEquityList(QStringView text);

private:
    Hosts m_hosts;
    HttpClient *m_http = nullptr;
    Pause m_pause;
    bool m_didWarmUp = false;
};
