// The property-list reader, which reads the bundle's Info.plist at start.

#include "fuzztarget.h"
#include "platform/plistreader.h"

ORVANE_FUZZ_TARGET(plist)
{
    PlistReader::read(Fuzz::bytes(data, size).toByteArray());
}
