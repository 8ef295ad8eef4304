#pragma once

#include "net/sourceaddress.h"

// Where the two IPO sites live. Each answers its JSON from an API host and
// serves its pages from a web host: requests go to the API host and carry the
// web host's origin as Origin and Referer, and the links the detail page
// offers on a site lead to its web host.
struct IPOSites
{
    SourceAddress ipoAPI; // the IPO data site: lists, subscriptions, details
    SourceAddress ipoWeb;
    SourceAddress gmpAPI; // the GMP site: premium report and premium histories
    SourceAddress gmpWeb;

    // The public sites.
    static const IPOSites &standard();
};
