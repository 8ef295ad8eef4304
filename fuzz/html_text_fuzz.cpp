// The HTML text helpers, on HTML fragments from the IPO sites.

#include "foundation/htmltext.h"
#include "foundation/unicodetext.h"
#include "fuzztarget.h"

ORVANE_FUZZ_TARGET(html_text)
{
    const QString html = Fuzz::text(data, size);
    HTMLText::decodeEntities(html);
    const QString stripped = HTMLText::strip(html);
    Fuzz::check(stripped == UnicodeText::trimmed(stripped), "a stripped text with blanks at its ends");
    HTMLText::webURL(html);
    HTMLText::tables(html);
    HTMLText::firstBlock(html);
    HTMLText::paragraphs(html);
    HTMLText::headings(html);
}
