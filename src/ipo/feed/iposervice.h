#pragma once

#include "foundation/cancellation.h"
#include "foundation/clock.h"
#include "foundation/date.h"
#include "ipo/feed/ipogmphistoryparser.h"
#include "ipo/feed/iposites.h"
#include "records/ipodetail.h"
#include "records/iposummary.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class HttpClient;

// The network client of the IPOs tab: the IPO data site's lists and
// subscription figures, and the GMP site's premium report. Requests look like
// those of the sites' own pages (a desktop browser's background request).
//
// The object lives on the main thread; the requests of one load run
// together. Replies are read on a worker thread, so that a large one never
// holds up the window; a task cancelled meanwhile drops what was read and
// ends with a cancelled transport failure. Nothing is cached or retried
// here: the view model keeps results.
class IPOService : public QObject
{
    Q_OBJECT
public:
    // Each site answers on an API host and is referred to from its web host.
    using Hosts = IPOSites;

    // One load of the list.
    struct ListResult
    {
        QList<IPOSummary> items;          // merged, in the merge's order
        bool gmpLoaded = false;           // the premium report was read and had quotes
        bool subscriptionsLoaded = false; // no subscription reply of a required year is missing
    };

    // The longest reply taken from either site; a longer one is unreadable,
    // and is stopped as soon as it passes this.
    static constexpr qint64 largestReplyBytes = 2 * 1024 * 1024;

    explicit IPOService(Hosts hosts = Hosts::standard(), std::shared_ptr<const Clock> clock = Clock::system(),
                        QObject *parent = nullptr);
    ~IPOService() override;

    const Hosts &hosts() const
    {
        return m_hosts;
    }
    static QString userAgent();
    // The HTTP client of both sites (tests shorten its time-outs).
    HttpClient &http() const
    {
        return *m_http;
    }

    // The lists of this year (and of last year in January and February, next
    // year in December), both boards, with their subscription figures and the
    // premium report, merged for today. Throws the error of a failed list of
    // this year or an earlier one, or DataServiceError::empty when no list has
    // a row; side-feed failures only lower the flags.
    QCoro::Task<ListResult> fetchIPOSummaries(CancellationToken token = {});

    // One IPO's detail record, read together with its premium history. `item`
    // is the IPO's list row when there is one: its GMP-site id chooses the
    // history, and the record takes from it what the reply lacks. Throws the
    // detail request's own error (status, address, transport), the parser's
    // DataServiceError (such as "No details for this IPO yet"), or
    // DataServiceError::decode("IPO detail"); a failed history only leaves
    // the history empty.
    QCoro::Task<IPODetail> fetchDetail(std::optional<IPOSummary> item, qint64 id, CancellationToken token = {});

private:
    enum class Site { ipoSite, gmpSite };

    // One list's reply: its body, or why there is none.
    struct ListReply
    {
        IPOBoard board = IPOBoard::mainboard;
        QByteArray body;
        std::exception_ptr error;
    };
    // The replies of one load of the list, by year in the order they came in.
    struct ListReplies
    {
        int currentYear = 0;
        Date today;
        QList<std::pair<int, ListReply>> lists;
        QList<std::pair<int, std::optional<QByteArray>>> subscriptions; // nothing: the request failed
        std::optional<QByteArray> premium;
    };

    QCoro::Task<QByteArray> get(QUrl address, Site site, QString referer, QString label, CancellationToken token);
    QCoro::Task<ListReply> listReply(IPOBoard board, int year, Date now, CancellationToken token);
    // Nothing when the request fails.
    QCoro::Task<std::optional<QByteArray>> subscriptionReply(IPOBoard board, int year, Date now,
                                                             CancellationToken token);
    QCoro::Task<std::optional<QByteArray>> gmpReply(Date now, CancellationToken token);
    // Never fails: any failure gives the empty history.
    QCoro::Task<IPOParser::LiveGMP> liveGMP(std::optional<qint64> investorGainID, Date now, CancellationToken token);
    // Reads and merges the replies of a load; safe on any thread.
    static ListResult readLists(const ListReplies &replies);

    QString reportPath(QStringView prefix, int report, int year, Date now, QStringView board) const;
    QString webOrigin(Site site) const;

    Hosts m_hosts;
    std::shared_ptr<const Clock> m_clock;
    HttpClient *m_http = nullptr;
};
