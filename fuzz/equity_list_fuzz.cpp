// The exchange's equity list (CSV), decoded as the client decodes it: UTF-8,
// or Latin-1 when the bytes are not UTF-8.

#include "fuzztarget.h"
#include "results/nseservice.h"

#include <QStringDecoder>

ORVANE_FUZZ_TARGET(equity_list)
{
    const QByteArrayView body = Fuzz::bytes(data, size);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(body);
    if (utf8.hasError())
        text = QString::fromLatin1(body);

    for (const QString &symbol : NSEService::parseEquityList(text)) {
        Fuzz::check(!symbol.isEmpty(), "an empty symbol");
        Fuzz::check(!symbol.contains(u','), "a symbol with a comma");
        Fuzz::check(symbol == symbol.toUpper(), "a symbol not in upper case");
    }
}
