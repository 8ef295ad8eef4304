// The GMP site's premium report, and matching IPOs against it.

#include "ipo/feed/ipogmpparser.h"
#include "recordcheck.h"
#include "records/dataserviceerror.h"

// Parses the input into an index, then checks its two maps against each other: names must lead to
// slugs that have a quote, and slugs must find one.
ORVANE_FUZZ_TARGET(ipo_gmp_report)
{
    IPOParser::GMPIndex index;
    try {
        index = IPOParser::parseGMPReport(Fuzz::bytes(data, size));
    } catch (const JsonDecodeError &) {
        return;
    }
    QSet<QString> slugs;
    for (auto it = index.bySlug.cbegin(); it != index.bySlug.cend(); ++it)
        slugs.insert(it.key());
    for (auto it = index.slugByName.cbegin(); it != index.slugByName.cend(); ++it) {
        Fuzz::check(index.bySlug.contains(it.value()), "a name that leads to no quote");
        // With an empty slug, only the name can match; the answer goes unchecked, so this call
        // fails the run only by crashing or throwing.
        index.hit(QString(), it.key(), slugs);
    }
    for (auto it = index.bySlug.cbegin(); it != index.bySlug.cend(); ++it)
        Fuzz::check(index.hit(it.key(), QString(), {}).has_value(), "a slug of the report that finds no quote");
}
