/*
 * Each reader asks the store afresh and hands its answer on unchanged, except for the tab name,
 * which is lower-cased first, so "Results" opens that tab and "result" does not.
 */
#include "platform/launchoptions.h"

#include "foundation/unicodetext.h"

namespace LaunchOptions {

bool opensResults(const UserDefaults &store)
{
    const auto tab = store.string(Key::openTab.toString());
    return tab && UnicodeText::lowercased(*tab) == u"results";
}

qint64 quarter(const UserDefaults &store)
{
    return store.integer(Key::quarter.toString());
}

qint64 openIPO(const UserDefaults &store)
{
    return store.integer(Key::openIPO.toString());
}

std::optional<QString> detailAnchor(const UserDefaults &store)
{
    return store.string(Key::detailAnchor.toString());
}

} // namespace LaunchOptions
