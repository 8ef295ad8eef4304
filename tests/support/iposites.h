#pragma once

// The two IPO sites on loopback servers, serving the recorded replies in
// fixtures/ as they were on Tuesday 1 December 2026: the lists of 2026 (and
// the empty ones of 2027), the subscription figures, the premium report,
// the details of a mainboard and an SME IPO and their premium histories.
//
//     IPOFixtureSites sites;
//     auto clock = std::make_shared<FixedClock>(IPOFixtureSites::now());
//     IPOViewModel vm({.feed = sites.feed(clock), .cache = …, .clock = clock, …});

#include "foundation/clock.h"
#include "foundation/date.h"
#include "ipo/feed/ipofeed.h"
#include "support/loopbackserver.h"

#include <memory>

class IPOFixtureSites
{
public:
    // The IPOs of the recorded detail replies.
    static constexpr qint64 mainboardID = 3136;
    static constexpr qint64 smeID = 2978;

    // 1 December 2026, 11:00 in India.
    static Date now();

    IPOFixtureSites();

    // The real feed client, pointed at these servers.
    std::shared_ptr<IPOFeed> feed(std::shared_ptr<const Clock> clock) const;

    LoopbackServer ipoSite;
    LoopbackServer gmpSite;

    // What the sites answer; change them between loads. A status other than
    // 200 refuses those requests; a held request gets no answer at all.
    int listStatus = 200;   // the IPO lists
    int gmpStatus = 200;    // the premium report
    int detailStatus = 200; // every detail
    bool holdLists = false;
    bool holdDetails = false;
};
