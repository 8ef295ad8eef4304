#include "support/iposites.h"

#include "ipo/ipoparser.h"
#include "ipo/iposervice.h"
#include "net/sourceaddress.h"
#include "support/testdata.h"

using namespace Qt::Literals::StringLiterals;
using Reply = LoopbackServer::Reply;

namespace {

QString reportPath(int report, int year, const QString &board)
{
    // The first of December 2026: month 12, fiscal year 2026-27.
    const QString prefix = report == 331 ? u"/cloud/v2/report/data-read/"_s : u"/cloud/report/data-read/"_s;
    return prefix + u"%1/1/12/%2/2026-27/0/%3"_s.arg(report).arg(year).arg(board);
}

} // namespace

Date IPOFixtureSites::now()
{
    return IPOParser::ist().date(2026, 12, 1)->adding(11 * 3600);
}

IPOFixtureSites::IPOFixtureSites()
{
    using TestData::fixture;
    const QByteArray empty = fixture("list_82_mainboard_year2027_empty.json");
    ipoSite.on("GET", reportPath(82, 2026, u"mainboard"_s)).reply(Reply::json(fixture("list_82_mainboard.json")));
    ipoSite.on("GET", reportPath(82, 2026, u"sme"_s)).reply(Reply::json(fixture("list_82_sme.json")));
    ipoSite.on("GET", reportPath(82, 2027, u"mainboard"_s)).reply(Reply::json(empty));
    ipoSite.on("GET", reportPath(82, 2027, u"sme"_s)).reply(Reply::json(empty));
    ipoSite.on("GET", reportPath(21, 2026, u"mainboard"_s)).reply(Reply::json(fixture("sub_21_mainboard.json")));
    ipoSite.on("GET", reportPath(21, 2026, u"sme"_s)).reply(Reply::json(R"({"reportTableData":[]})"));
    gmpSite.on("GET", reportPath(331, 2026, u"all"_s)).reply(Reply::json(fixture("gmp_report_331.json")));
    ipoSite.on("GET", u"/cloud/ipo/detail-read/%1/"_s.arg(mainboardID))
        .reply(Reply::json(fixture("detail_3136_mainboard.json")));
    ipoSite.on("GET", u"/cloud/ipo/detail-read/%1/"_s.arg(smeID)).reply(Reply::json(fixture("detail_2978_sme.json")));
    // The saved premium histories, served as those of these two IPOs (their
    // ids on the GMP site are 2290 and 2181).
    gmpSite.on("GET", u"/cloud/v2/ipo/ipo-gmp-read/2290/true"_s).reply(Reply::json(fixture("gmp_detail_1810.json")));
    gmpSite.on("GET", u"/cloud/v2/ipo/ipo-gmp-read/2292/true"_s)
        .reply(Reply::json(fixture("gmp_detail_1818_listed.json")));
}

std::shared_ptr<IPOFeed> IPOFixtureSites::feed(std::shared_ptr<const Clock> clock) const
{
    const IPOService::Hosts hosts{*SourceAddress::from(ipoSite.origin()),
                                  *SourceAddress::from(u"https://www.ipocentral.example"_s),
                                  *SourceAddress::from(gmpSite.origin()),
                                  *SourceAddress::from(u"https://www.gmpwatch.example"_s)};
    return std::make_shared<IPOServiceFeed>(std::make_unique<IPOService>(hosts, std::move(clock)));
}
