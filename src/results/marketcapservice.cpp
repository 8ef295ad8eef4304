/*
 * Posts one fixed query to the scanner and turns the reply into a map from symbol to market cap.
 * The fetch sorts out failures first, by status and then by size, and hands a good body to a
 * static reader that needs no network. The reader skips a row it can't use instead of failing the
 * whole reply, and adds further spellings of symbols that hold an underscore.
 */
#include "results/marketcapservice.h"

#include "foundation/numbertext.h"
#include "net/httpclient.h"
#include "records/dataserviceerror.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The shortest text that reads back as the number, as decimals with a
// point; a whole number keeps a point and a zero (42 gives "42.0").
QString numberKey(double value)
{
    return NumberText::decimal(value);
}

} // namespace

SourceAddress MarketCapService::standardHost()
{
    return *SourceAddress::from(u"https://scanner.tradingview.com"_s);
}

MarketCapService::MarketCapService(SourceAddress host, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
{
    HttpClient::Options options;
    options.requestTimeout = 40s;
    options.resourceTimeout = 50s;
    // The scanner's reply of 5,000 rows is about 0.25 MB.
    options.largestBody = largestReplyBytes;
    options.cache = HttpClient::ResponseCache{
        16 * 1024 * 1024, QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/urlcache/scanner"_s};
    // As a child, the client is deleted while this object is being destroyed, when guarded
    // pointers to the service already read null.
    m_http = new HttpClient(options, this);
}

MarketCapService::~MarketCapService() = default;

QByteArray MarketCapService::requestBody()
{
    // Rows come sorted by falling market cap, so if more stocks match than the range takes, the
    // smallest are left out.
    return QByteArrayLiteral(R"({"markets":["india"],)"
                             R"("filter":[{"left":"exchange","operation":"equal","right":"NSE"},)"
                             R"({"left":"type","operation":"equal","right":"stock"}],)"
                             R"("columns":["name","market_cap_basic"],)"
                             R"("range":[0,5000],)"
                             R"("sort":{"sortBy":"market_cap_basic","sortOrder":"desc"}})");
}

QString MarketCapService::userAgent()
{
    return u"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36"_s;
}

QCoro::Task<MarketCaps> MarketCapService::fetchNSEMarketCaps(CancellationToken token)
{
    HttpRequest request;
    request.url = m_host.url(u"/india/scan"_s);
    request.method = "POST";
    request.body = requestBody();
    request.timeout = 60s;
    request.setHeader("Content-Type", "application/json");
    request.setHeader("User-Agent", userAgent().toUtf8());

    // The service may be destroyed while the request is under way; the guard is checked after the
    // wait, before the reply is used.
    QPointer<MarketCapService> self(this);
    const HttpResponse response = co_await m_http->send(request, token);
    if (!self)
        throw TransportError(TransportFailureKind::cancelled);

    if (!response.isSuccess()) {
        // A stateless decoder also reports a sequence cut off at the end of the body, so text that
        // isn't whole UTF-8 gives an empty label instead of a garbled one.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString label = utf8(response.body);
        if (utf8.hasError())
            label.clear();
        throw DataServiceError::badStatus(response.statusCode, label);
    }
    if (response.bodyTooLarge)
        throw JsonDecodeError(u"the scanner's reply is longer than any it sends"_s);
    co_return readReply(response.body);
}

MarketCaps MarketCapService::readReply(QByteArrayView body)
{
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), body.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw JsonDecodeError(parseError.errorString());
    TVScanResponse reply;
    if (!document.isObject() || !Json::read(QJsonValue(document.object()), reply))
        throw JsonDecodeError(u"the scanner's reply is not in the expected form"_s);

    MarketCaps result;
    // The scanner writes "&" as "_" too (M&M is "NSE:M_M"), and the exchange
    // lists such companies with their "&". Those copies are added last and are
    // no listed stocks of their own, so they do not count.
    QMap<QString, double> ampersandCopies;
    // An absent row list counts as an empty one and gives an empty map, not an error.
    for (const TVScanRow &row : reply.data.value_or(QList<TVScanRow>())) {
        QString key;
        // "NSE:abc" gives the key "ABC". Without a colon, or without a symbol at all, the key is
        // taken from the row's first column.
        const qsizetype colon = row.s ? row.s->indexOf(u':') : -1;
        if (colon >= 0) {
            key = row.s->mid(colon + 1).toUpper();
            if (!row.d)
                continue;
        } else {
            if (!row.d || row.d->isEmpty())
                continue;
            const TVFlexibleValue &first = row.d->first();
            if (const QString *text = first.string())
                key = text->toUpper();
            else if (const double *number = first.number())
                key = numberKey(*number).toUpper();
            else
                continue;
        }
        // The cap is the second column, so a shorter row has none to give. Both branches above
        // have made sure that the columns are present.
        if (row.d->size() < 2)
            continue;

        const TVFlexibleValue &second = (*row.d)[1];
        double value = 0;
        if (const double *number = second.number()) {
            value = *number;
        } else if (const QString *text = second.string()) {
            // A cap sent as text is accepted when it reads as a number; otherwise the row is
            // skipped.
            const auto parsed = NumberText::parseDouble(*text);
            if (!parsed)
                continue;
            value = *parsed;
        } else {
            continue;
        }
        // "inf" reads as a number but is no market cap, and could never be
        // saved with the others.
        if (!std::isfinite(value) || !(value > 0))
            continue;

        // A later row with the same key replaces the earlier value.
        result.caps.insert(key, value);
        if (key.contains(u'_')) {
            // "A_B" is stored as "A_B" and "A-B" at once, while "A&B" waits until all rows are
            // read. Every underscore in the key is replaced, not just the first.
            result.caps.insert(QString(key).replace(u'_', u'-'), value);
            ampersandCopies.insert(QString(key).replace(u'_', u'&'), value);
        }
    }
    // The fallback count is taken before the "&" copies go in, so this line must stay ahead of the
    // loop below.
    result.listedCount = reply.totalCount.value_or(result.caps.size());
    // A key the scanner gave itself keeps its own value.
    for (auto it = ampersandCopies.cbegin(); it != ampersandCopies.cend(); ++it)
        result.caps.insert(it.key(), result.caps.value(it.key(), it.value()));
    return result;
}
