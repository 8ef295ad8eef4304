/*
 * Builds the four public addresses once, on the first call, and hands every caller the same
 * object; the order follows the struct's members.
 */
#include "ipo/feed/iposites.h"

using namespace Qt::Literals::StringLiterals;

const IPOSites &IPOSites::standard()
{
    static const IPOSites sites{
        *SourceAddress::from(u"https://webnodejs.chittorgarh.com"),
        *SourceAddress::from(u"https://www.chittorgarh.com"),
        *SourceAddress::from(u"https://webnodejs.investorgain.com"),
        *SourceAddress::from(u"https://www.investorgain.com"),
    };
    return sites;
}
