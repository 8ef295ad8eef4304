/*
 * Derives a row's lower-case search keys and makes copies with another status, leaving the
 * original row unchanged.
 */
#include "records/iposummary.h"

#include "foundation/unicodetext.h"

void IPOSummary::deriveSearchKeys()
{
    nameLower = UnicodeText::lowercased(name);
    symbolLower = nseSymbol ? UnicodeText::lowercased(*nseSymbol) : QString();
}

IPOSummary IPOSummary::with(IPOLifecycle newStatus) const
{
    IPOSummary copy = *this;
    copy.status = newStatus;
    copy.deriveSearchKeys();
    return copy;
}
