#include "ipo/feed/iposervice.h"

#include "foundation/numbertext.h"
#include "foundation/offthread.h"
#include "ipo/feed/ipodetailparser.h"
#include "ipo/feed/ipolistparser.h"
#include "ipo/feed/ipomerge.h"
#include "ipo/feed/ipoparser.h"
#include "net/httpclient.h"
#include "records/dataserviceerror.h"

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString boardPath(IPOBoard board)
{
    return board == IPOBoard::mainboard ? u"mainboard"_s : u"sme"_s;
}

QString listLabel(IPOBoard board)
{
    return u"IPO list "_s + rawValue(board);
}

// Runs a child task to its end and files its value, with the year it was
// asked for, in the order the children finish. `keep` holds the list.
template <class T, class Keep>
QCoro::Task<void> fileWhenDone(QCoro::Task<T> task, int year, QList<std::pair<int, T>> *done,
                               [[maybe_unused]] std::shared_ptr<Keep> keep)
{
    T value = co_await task;
    done->append({year, std::move(value)});
}

} // namespace

IPOService::IPOService(Hosts hosts, std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , m_hosts(std::move(hosts))
    , m_clock(std::move(clock))
{
    HttpClient::Options options;
    options.requestTimeout = 22s;
    options.resourceTimeout = 40s;
    options.reloadIgnoringCache = true;
    // The sites' largest replies are a year's list of one board (about
    // 130 KB for the SME board) and the premium report (some 15 KB).
    options.largestBody = largestReplyBytes;
    // A child, so that its running requests end (cancelled) with this object.
    m_http = new HttpClient(options, this);
}

IPOService::~IPOService() = default;

QString IPOService::userAgent()
{
    return u"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
           u"Chrome/131.0.0.0 Safari/537.36"_s;
}

QString IPOService::webOrigin(Site site) const
{
    return site == Site::ipoSite ? m_hosts.ipoWeb.origin() : m_hosts.gmpWeb.origin();
}

// "/…/<report>/1/<month>/<year>/<fiscal year>/0/<board>": every list year is
// asked with the current month and fiscal year, as the sites' pages do.
QString IPOService::reportPath(QStringView prefix, int report, int year, Date now, QStringView board) const
{
    const int month = Calendar::india().day(now).month;
    return prefix.toString() + NumberText::integer(report) + u"/1/"_s + NumberText::integer(month) + u'/'
           + NumberText::integer(year) + u'/' + IPOParser::fiscalYearPath(now) + u"/0/"_s + board.toString();
}

QCoro::Task<QByteArray> IPOService::get(QUrl address, Site site, QString referer, QString label,
                                        CancellationToken token)
{
    if (!address.isValid() || address.host().isEmpty())
        throw DataServiceError::network(u"Bad address ("_s + label + u')');

    HttpRequest request;
    request.url = std::move(address);
    request.timeout = 60s;
    request.setHeader("User-Agent", userAgent().toUtf8());
    request.setHeader("Accept", "application/json, text/javascript, */*; q=0.01");
    request.setHeader("Referer", referer.toUtf8());
    request.setHeader("Origin", webOrigin(site).toUtf8());
    request.setHeader("X-Requested-With", "XMLHttpRequest");

    // Transport failures pass through unchanged. Nothing of this object is
    // touched after the wait: it may be gone by then.
    const HttpResponse response = co_await m_http->send(std::move(request), std::move(token));
    if (response.statusCode < 0)
        throw DataServiceError::network(u"Invalid response ("_s + label + u')');
    if (!response.isSuccess())
        throw DataServiceError::badStatus(response.statusCode, label);
    if (response.bodyTooLarge)
        throw DataServiceError::decode(label);
    co_return response.body;
}

QCoro::Task<IPOService::ListReply> IPOService::listReply(IPOBoard board, int year, Date now, CancellationToken token)
{
    const QString label = listLabel(board);
    const QUrl url = m_hosts.ipoAPI.url(reportPath(u"/cloud/report/data-read/", 82, year, now, boardPath(board)));
    const QString referer =
        webOrigin(Site::ipoSite) + u"/report/ipo-in-india-list-main-board-sme/82/"_s + boardPath(board) + u'/';
    ListReply reply;
    reply.board = board;
    try {
        reply.body = co_await get(url, Site::ipoSite, referer, label, std::move(token));
    } catch (...) {
        reply.error = std::current_exception();
    }
    co_return reply;
}

QCoro::Task<std::optional<QByteArray>> IPOService::subscriptionReply(IPOBoard board, int year, Date now,
                                                                     CancellationToken token)
{
    const QUrl url = m_hosts.ipoAPI.url(reportPath(u"/cloud/report/data-read/", 21, year, now, boardPath(board)));
    const QString referer =
        webOrigin(Site::ipoSite) + u"/report/ipo-subscription-status-live-bidding-data-bse-nse/21/"_s;
    try {
        co_return co_await get(url, Site::ipoSite, referer, u"subscription"_s, std::move(token));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> IPOService::gmpReply(Date now, CancellationToken token)
{
    const int year = Calendar::india().day(now).year;
    const QUrl url = m_hosts.gmpAPI.url(reportPath(u"/cloud/v2/report/data-read/", 331, year, now, u"all"));
    const QString referer = webOrigin(Site::gmpSite) + u"/report/ipo-gmp-live/331/"_s;
    try {
        co_return co_await get(url, Site::gmpSite, referer, u"GMP live"_s, std::move(token));
    } catch (...) {
        co_return std::nullopt;
    }
}

IPOService::ListResult IPOService::readLists(const ListReplies &replies)
{
    const int currentYear = replies.currentYear;
    // This year's lists first; otherwise completion order stands.
    QList<std::pair<int, ListReply>> lists = replies.lists;
    std::stable_sort(lists.begin(), lists.end(), [currentYear](const auto &a, const auto &b) {
        return a.first == currentYear && b.first != currentYear;
    });
    QList<QList<IPOSummary>> parsed;
    for (const auto &[year, reply] : lists) {
        std::exception_ptr error = reply.error;
        if (!error) {
            try {
                parsed.append(IPOParser::parseList(reply.body, reply.board, replies.today));
                continue;
            } catch (...) {
                error = std::make_exception_ptr(DataServiceError::decode(listLabel(reply.board)));
            }
        }
        if (year <= currentYear)
            std::rethrow_exception(error);
        // next year's list may not exist yet
    }
    if (std::all_of(parsed.begin(), parsed.end(), [](const auto &list) { return list.isEmpty(); }))
        throw DataServiceError::empty();

    // Figures are missing when a reply of a required year is: last year's
    // in January and February too, whose IPOs are still on the list. Next
    // year's, in December, may not exist yet.
    IPOParser::SubscriptionIndex figures;
    bool subscriptionsLoaded = true;
    for (const auto &[year, body] : replies.subscriptions) {
        std::optional<IPOParser::SubscriptionIndex> index;
        if (body) {
            try {
                index = IPOParser::parseSubscriptions(*body);
            } catch (...) {
            }
        }
        if (index)
            figures.merge(*index);
        else if (year <= currentYear)
            subscriptionsLoaded = false;
    }

    std::optional<IPOParser::GMPIndex> premium;
    if (replies.premium) {
        try {
            premium = IPOParser::parseGMPReport(*replies.premium);
        } catch (...) {
        }
        if (premium && premium->bySlug.isEmpty())
            premium.reset();
    }

    ListResult result;
    result.gmpLoaded = premium.has_value();
    result.subscriptionsLoaded = subscriptionsLoaded;
    result.items = IPOParser::merge(parsed, figures, premium.value_or(IPOParser::GMPIndex{}), replies.today);
    return result;
}

QCoro::Task<IPOService::ListResult> IPOService::fetchIPOSummaries(CancellationToken token)
{
    const Date now = m_clock->now();
    const Date today = Calendar::india().startOfDay(now);
    const QList<int> years = IPOParser::listYears(now);

    // Every request of the load goes out now (tasks start at once); each
    // child files its answer as it finishes, so the lists below are in
    // completion order. Nothing is cancelled when one of them fails.
    auto replies = std::make_shared<ListReplies>();
    replies->currentYear = years.first();
    replies->today = today;
    std::vector<QCoro::Task<void>> listTasks;
    std::vector<QCoro::Task<void>> subscriptionTasks;
    for (int year : years) {
        for (IPOBoard board : allIPOBoards) {
            listTasks.push_back(fileWhenDone(listReply(board, year, now, token), year, &replies->lists, replies));
            subscriptionTasks.push_back(
                fileWhenDone(subscriptionReply(board, year, now, token), year, &replies->subscriptions, replies));
        }
    }
    QCoro::Task<std::optional<QByteArray>> premiumTask = gmpReply(now, token);

    for (auto &task : listTasks)
        co_await task;
    for (auto &task : subscriptionTasks)
        co_await task;
    replies->premium = co_await premiumTask;

    // The replies are read on a worker: the window keeps drawing meanwhile.
    auto reading = OffThread::run([replies] { return readLists(*replies); });
    ListResult result = co_await std::move(reading);
    if (token.isCancelled())
        throw TransportError(TransportFailureKind::cancelled);
    co_return result;
}

QCoro::Task<IPOParser::LiveGMP> IPOService::liveGMP(std::optional<qint64> investorGainID, Date now,
                                                    CancellationToken token)
{
    if (!investorGainID)
        co_return IPOParser::LiveGMP();
    const QUrl url =
        m_hosts.gmpAPI.url(u"/cloud/v2/ipo/ipo-gmp-read/"_s + NumberText::integer(*investorGainID) + u"/true"_s);
    const QString referer = webOrigin(Site::gmpSite) + u'/';
    QByteArray body;
    try {
        body = co_await get(url, Site::gmpSite, referer, u"GMP detail"_s, token);
    } catch (...) {
        co_return IPOParser::LiveGMP();
    }
    auto reading = OffThread::run(
        [body = std::move(body), investorGainID, now] { return IPOParser::parseGMPDetail(body, investorGainID, now); });
    IPOParser::LiveGMP live = co_await std::move(reading);
    if (token.isCancelled())
        co_return IPOParser::LiveGMP();
    co_return live;
}

QCoro::Task<IPODetail> IPOService::fetchDetail(std::optional<IPOSummary> item, qint64 id, CancellationToken token)
{
    const Date now = m_clock->now();
    const QString label = u"IPO detail"_s;
    const QUrl url = m_hosts.ipoAPI.url(u"/cloud/ipo/detail-read/"_s + NumberText::integer(id) + u'/');
    const QString referer = webOrigin(Site::ipoSite) + u'/';
    // Taken now: nothing of this object is touched after a wait.
    const SourceAddress web = m_hosts.ipoWeb;

    // The history stops when the caller cancels, and when the detail fails.
    CancellationSource history;
    QMetaObject::Connection follow;
    if (token.isCancelled())
        history.cancel();
    else if (CancellationState *state = token.state())
        follow =
            QObject::connect(state, &CancellationState::cancelled, state, [history]() mutable { history.cancel(); });

    // Both requests go out now; the detail is awaited first.
    QCoro::Task<QByteArray> detailTask = get(url, Site::ipoSite, referer, label, token);
    QCoro::Task<IPOParser::LiveGMP> historyTask =
        liveGMP(item ? item->investorGainId : std::nullopt, now, history.token());

    QByteArray body;
    std::exception_ptr failure;
    try {
        body = co_await detailTask;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        history.cancel();
    IPOParser::LiveGMP live = co_await historyTask;
    QObject::disconnect(follow);
    if (failure)
        std::rethrow_exception(failure);

    // A detail page may run to megabytes: it is read on a worker.
    auto reading =
        OffThread::run([body = std::move(body), live = std::move(live), item = std::move(item), now, web, label]() {
            try {
                return IPOParser::parseDetail(body, live, item, now, web);
            } catch (const DataServiceError &) {
                throw;
            } catch (...) {
                throw DataServiceError::decode(label);
            }
        });
    IPODetail detail = co_await std::move(reading);
    if (token.isCancelled())
        throw TransportError(TransportFailureKind::cancelled);
    co_return detail;
}
