/*
 * Sets up two loopback servers with recorded IPO and premium replies, and builds a real feed
 * client aimed at them. The constructor registers one route per report or detail, and each route
 * looks at the public status and hold fields when a request arrives, so a test can change the
 * answers between loads. The paths carry a fixed month and year, so a feed finds the lists only
 * when its clock agrees with now().
 */
#include "support/iposites.h"

#include "foundation/calendar.h"
#include "ipo/feed/iposervice.h"
#include "net/sourceaddress.h"
#include "support/testdata.h"

using namespace Qt::Literals::StringLiterals;
using Reply = LoopbackServer::Reply;

namespace {

// reportPath(82, 2026, "sme") gives /cloud/report/data-read/82/1/12/2026/2026-27/0/sme; report 331
// alone takes the v2 prefix.
QString reportPath(int report, int year, const QString &board)
{
    // The first of December 2026: month 12, fiscal year 2026-27.
    const QString prefix = report == 331 ? u"/cloud/v2/report/data-read/"_s : u"/cloud/report/data-read/"_s;
    return prefix + u"%1/1/12/%2/2026-27/0/%3"_s.arg(report).arg(year).arg(board);
}

} // namespace

Date IPOFixtureSites::now()
{
    // Midnight in India plus 39,600 seconds.
    return Calendar::india().date(2026, 12, 1)->adding(11 * 3600);
}

IPOFixtureSites::IPOFixtureSites()
{
    using TestData::fixture;
    // The route keeps pointers to this object's fields, not their values, so it sees later
    // changes. Holding is tested before the status: a held request stays open even when the status
    // is a refusal. A null hold means the route can't be held.
    const auto serve = [](LoopbackServer &site, const QString &path, QByteArray body, int *status, bool *hold) {
        site.on("GET", path).respond([body = std::move(body), status, hold](const LoopbackServer::Request &) {
            if (hold && *hold)
                return Reply::stalled();
            if (*status != 200)
                return Reply::text(*status, "refused");
            return Reply::json(body);
        });
    };
    const QByteArray empty = fixture("list_82_mainboard_year2027_empty.json");
    serve(ipoSite, reportPath(82, 2026, u"mainboard"_s), fixture("list_82_mainboard.json"), &listStatus, &holdLists);
    serve(ipoSite, reportPath(82, 2026, u"sme"_s), fixture("list_82_sme.json"), &listStatus, &holdLists);
    serve(ipoSite, reportPath(82, 2027, u"mainboard"_s), empty, &listStatus, &holdLists);
    serve(ipoSite, reportPath(82, 2027, u"sme"_s), empty, &listStatus, &holdLists);
    serve(ipoSite, reportPath(21, 2026, u"mainboard"_s), fixture("sub_21_mainboard.json"), &listStatus, &holdLists);
    serve(ipoSite, reportPath(21, 2026, u"sme"_s), R"({"reportTableData":[]})", &listStatus, &holdLists);
    serve(gmpSite, reportPath(331, 2026, u"all"_s), fixture("gmp_report_331.json"), &gmpStatus, nullptr);
    serve(ipoSite, u"/cloud/ipo/detail-read/%1/"_s.arg(mainboardID), fixture("detail_3136_mainboard.json"),
          &detailStatus, &holdDetails);
    serve(ipoSite, u"/cloud/ipo/detail-read/%1/"_s.arg(smeID), fixture("detail_2978_sme.json"), &detailStatus,
          &holdDetails);
    // The saved premium histories, served as those of these two IPOs (their
    // ids on the GMP site are 2290 and 2292).
    serve(gmpSite, u"/cloud/v2/ipo/ipo-gmp-read/2290/true"_s, fixture("gmp_detail_1810.json"), &gmpStatus, nullptr);
    serve(gmpSite, u"/cloud/v2/ipo/ipo-gmp-read/2292/true"_s, fixture("gmp_detail_1818_listed.json"), &gmpStatus,
          nullptr);
}

std::shared_ptr<IPOFeed> IPOFixtureSites::feed(std::shared_ptr<const Clock> clock) const
{
    // The origins contain the ports picked when the servers started, so a feed reaches these
    // replies only while this object lives.
    const IPOService::Hosts hosts{
        *SourceAddress::from(ipoSite.origin()), *SourceAddress::from(u"https://www.ipocentral.example"_s),
        *SourceAddress::from(gmpSite.origin()), *SourceAddress::from(u"https://www.gmpwatch.example"_s)};
    return std::make_shared<IPOServiceFeed>(std::make_unique<IPOService>(hosts, std::move(clock)));
}
