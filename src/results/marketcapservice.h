#pragma once

#include "foundation/cancellation.h"
#include "foundation/record.h"
#include "net/sourceaddress.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <variant>

class HttpClient;

// One cell of a scanner row, read leniently: a number, a text, or null for
// null and for anything else (a Boolean, an object, an array).
struct TVFlexibleValue
{
    std::variant<std::monostate, double, QString> value;

    bool isNull() const
    {
        return std::holds_alternative<std::monostate>(value);
    }
    const double *number() const
    {
        return std::get_if<double>(&value);
    }
    const QString *string() const
    {
        return std::get_if<QString>(&value);
    }

    friend bool operator==(const TVFlexibleValue &, const TVFlexibleValue &) = default;
};

template <>
struct Record::Codec<TVFlexibleValue>
{
    static constexpr bool isOptional = false;
    static bool read(const QJsonValue &v, TVFlexibleValue &out)
    {
        if (v.isDouble())
            out.value = v.toDouble();
        else if (v.isString())
            out.value = v.toString();
        else
            out.value = std::monostate();
        return true;
    }
};

// One row of the scanner's reply: the symbol with its exchange prefix
// ("NSE:ABC") and the requested columns in order (name, market cap).
struct TVScanRow
{
    std::optional<QString> s;
    std::optional<QList<TVFlexibleValue>> d;

    static constexpr const char *typeName = "TVScanRow";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("s", &TVScanRow::s), Record::field("d", &TVScanRow::d));
    }
};

struct TVScanResponse
{
    std::optional<qint64> totalCount;
    std::optional<QList<TVScanRow>> data;

    static constexpr const char *typeName = "TVScanResponse";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("totalCount", &TVScanResponse::totalCount),
                               Record::field("data", &TVScanResponse::data));
    }
};

// Market capitalisations by upper-case symbol, in rupees, and the number of
// listed stocks the scanner reports.
struct MarketCaps
{
    QMap<QString, double> caps;
    qint64 listedCount = 0;
};

// The client of the market-data scanner: one POST for the market cap of
// every stock listed on the exchange.
class MarketCapService : public QObject
{
    Q_OBJECT
public:
    static SourceAddress standardHost();

    // The longest reply taken from the scanner; a longer one is unreadable,
    // and is stopped as soon as it passes this.
    static constexpr qint64 largestReplyBytes = 2 * 1024 * 1024;

    explicit MarketCapService(SourceAddress host = standardHost(), QObject *parent = nullptr);
    ~MarketCapService() override;

    // The HTTP client of this source (tests shorten its time-outs).
    HttpClient &http() const
    {
        return *m_http;
    }

    // Fails with DataServiceError::badStatus (the reply's body as its
    // label), JsonDecodeError for an unreadable or too long reply, or a
    // transport failure.
    QCoro::Task<MarketCaps> fetchNSEMarketCaps(CancellationToken token = {});

    // The fixed request body, compact JSON.
    static QByteArray requestBody();
    static QString userAgent();
    // The caps of a reply body that decoded; throws JsonDecodeError otherwise.
    static MarketCaps readReply(QByteArrayView body);

private:
    SourceAddress m_host;
    HttpClient *m_http = nullptr;
};
