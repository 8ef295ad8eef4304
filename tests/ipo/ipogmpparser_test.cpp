/*
 * Feeds small hand-made premium replies to the parser and checks the quotes, the keys they are
 * filed under and the lookups by slug or by name. Rows pass through reply() as JSON bytes, so
 * decoding is part of what is checked. Cases about the fields of one quote go through only(),
 * while cases about keys and matching keep the whole index, since slugs, names and shared names
 * depend on each other there. The cases share no state and can run in any order.
 */
#include "ipo/feed/ipogmpparser.h"
#include "records/dataserviceerror.h"

#include "support/printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace IPOParser {
using ::PrintTo;
}

namespace {

// The rows must sit under "reportTableData", the key the parser reads them from. toJson gives
// UTF-8, so keys such as "Price (₹)" reach the parser as multi-byte text.
QByteArray reply(const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{u"reportTableData"_s, rows}}).toJson(QJsonDocument::Compact);
}

// The row must produce exactly one quote. ASSERT macros need a void function, so a wrong count is
// only recorded here and the code goes on.
IPOParser::GMPHit only(const QJsonObject &row)
{
    const auto index = IPOParser::parseGMPReport(reply({row}));
    EXPECT_EQ(index.bySlug.size(), 1);
    // An empty index has no first element to read, so a default quote is returned and the caller's
    // comparison fails instead of the process.
    return index.bySlug.isEmpty() ? IPOParser::GMPHit{} : index.bySlug.begin().value();
}

TEST(GMPCellValue, BoldFirstThenRupeeAmount)
{
    // An empty optional means "no number" and differs from a quote of 0. In the first case the
    // bold 34 wins and the bracketed 19.77 is left alone; grouping commas are dropped, so 1,234.5
    // reads as 1234.5; &#8377; is the rupee sign as an entity and must be decoded before the
    // amount after it can be found. 1e999 is too large for a double and gives no value.
    const std::pair<QString, std::optional<double>> cases[] = {
        {u"<b>34</b> (19.77%)"_s, 34},
        {u"<B> 1,234.5 </B>"_s, 1234.5},
        {u"<b>-</b> ₹12"_s, std::nullopt}, // a bold text that is no number ends the search
        {u"<b>₹5</b>"_s, std::nullopt},
        {u"₹1.25 (1.25%)"_s, 1.25},
        {u"<span>&#8377; -3</span>"_s, -3},
        {u"<b>inf</b>"_s, std::nullopt},
        {u"<b>nan</b>"_s, std::nullopt},
        {u"<b>0x10</b>"_s, std::nullopt}, // decimal only
        {u"<b>1e999</b>"_s, std::nullopt},
        {u"—"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto &[cell, want] : cases)
        EXPECT_EQ(IPOParser::gmpCellValue(cell), want) << cell.toStdString();
}

TEST(NameKey, DropsNoiseWordsAndPunctuation)
{
    // Noise words go only as whole words: "India" is dropped from "Deepa Jewellers India Ltd." but
    // "Indiabulls" stays. Punctuation splits words, so "F&B" becomes "f b". A name made of noise
    // words alone gives an empty key.
    const std::pair<QString, QString> cases[] = {
        {u"Matangi Rubber Ltd."_s, u"matangi rubber"_s},
        {u"Matangi Rubber Limited"_s, u"matangi rubber"_s},
        {u"Deepa Jewellers India Ltd."_s, u"deepa jewellers"_s},
        {u"Foodlink F&B Holdings (India) Ltd. IPO"_s, u"foodlink f b holdings"_s},
        {u"Indiabulls Ltd"_s, u"indiabulls"_s},
        {u"IPO Ltd."_s, QString()},
    };
    for (const auto &[name, want] : cases)
        EXPECT_EQ(IPOParser::nameKey(name), want) << name.toStdString();
}

TEST(ParseGMPReport, MatangiRow)
{
    // The slug is the path part after /gmp/ in lower case, and the number behind it becomes the id
    // 2290.
    const auto quote = only({{u"~urlrewrite_folder_name"_s, u"/GMP/Matangi-Rubber-IPO/2290/"_s},
                             {u"~ipo_name"_s, u"Matangi Rubber Ltd."_s},
                             {u"GMP"_s, u"<b>34</b> (19.77%)"_s},
                             {u"~gmp_percent_calc"_s, u"19.77"_s},
                             {u"Updated-On"_s, u"<span>1-Dec-2026<br>10:41</span>"_s},
                             {u"Price (₹)"_s, 172}});
    // The estimate is price plus premium, 172 + 34 = 206, and 34 / 172 gives the 19.77%. The line
    // break tag in "Updated-On" turns into a space.
    const IPOParser::GMPHit want{u"₹34"_s, 34, u"19.77%"_s, u"1-Dec-2026 10:41"_s, u"₹206 (19.77%)"_s, 2290};
    EXPECT_EQ(quote, want);
    // The closing slash of the path is optional, and a row without a premium cell still gets its
    // entry.
    const auto noSlash = reply({QJsonObject{{u"~urlrewrite_folder_name"_s, u"/gmp/matangi-rubber-ipo/2290"_s}}});
    EXPECT_EQ(IPOParser::parseGMPReport(noSlash).bySlug.keys(), QList<QString>{u"matangi-rubber-ipo"_s});
}

TEST(ParseGMPReport, QuoteFields)
{
    // One row and the whole quote expected from it; the name is printed when the comparison fails.
    struct Case
    {
        const char *name;
        QJsonObject row;
        // Filled in the order text, value, percent text, update time, estimated listing, id.
        IPOParser::GMPHit want;
    };
    // The percent comes from "~gmp_percent_calc" if that is a plain decimal, otherwise from the
    // brackets in the GMP cell. The estimate needs both a value and a price other than zero: 160 -
    // 4 = 156 at -2.50%, and 1119 + 150 = 1269 at 150 / 1119 = 13.40%, although that last row
    // carries no percent of its own. A dash suppresses percent and estimate even when their cells
    // are filled.
    const Case cases[] = {
        {"idCellWinsOverPath",
         {{u"~urlrewrite_folder_name"_s, u"/gmp/a-ipo/2290/"_s}, {u"~id"_s, u"77"_s}, {u"GMP"_s, u"<b>5</b>"_s}},
         {u"₹5"_s, 5, std::nullopt, std::nullopt, std::nullopt, 77}},
        {"plainRupeesWithBracketPercent",
         {{u"~urlrewrite_folder_name"_s, u"foodlink-fb-ipo"_s}, {u"GMP"_s, u"₹1.25 (1.25%)"_s}},
         {u"₹1.25"_s, 1.25, u"1.25%"_s, std::nullopt, std::nullopt, std::nullopt}},
        {"boldDashHasNoValueAndNoPercent",
         {{u"~urlrewrite_folder_name"_s, u"a-ipo"_s},
          {u"GMP"_s, u"<b>-</b> (0%)"_s},
          {u"~gmp_percent_calc"_s, u"0.00"_s},
          {u"Price (₹)"_s, 100}},
         {u"—"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"decimalsKept",
         {{u"~urlrewrite_folder_name"_s, u"a-ipo"_s}, {u"GMP"_s, u"<b>0.7</b>"_s}},
         {u"₹0.7"_s, 0.7, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"zeroPriceNoEstimate",
         {{u"~urlrewrite_folder_name"_s, u"a-ipo"_s},
          {u"GMP"_s, u"<b>12</b>"_s},
          {u"Price (₹)"_s, 0},
          {u"~gmp_percent_calc"_s, u" 6.5 "_s}},
         {u"₹12"_s, 12, u"6.5%"_s, std::nullopt, std::nullopt, std::nullopt}},
        {"oddPercentCalcFallsBackToBracket",
         {{u"~urlrewrite_folder_name"_s, u"a-ipo"_s},
          {u"GMP"_s, u"<b>-4</b> ( -2.5 % )"_s},
          {u"~gmp_percent_calc"_s, u"nan"_s},
          {u"Price (₹)"_s, u"160.00"_s}},
         {u"-₹4"_s, -4, u"-2.5%"_s, std::nullopt, u"₹156 (-2.50%)"_s, std::nullopt}},
        {"hexadecimalPercentCalcFallsBackToBracket",
         {{u"~urlrewrite_folder_name"_s, u"a-ipo"_s},
          {u"GMP"_s, u"<b>16</b> (10%)"_s},
          {u"~gmp_percent_calc"_s, u"0x10"_s}},
         {u"₹16"_s, 16, u"10%"_s, std::nullopt, std::nullopt, std::nullopt}},
        {"groupedEstimate",
         {{u"~urlrewrite_folder_name"_s, u"a-ipo"_s}, {u"GMP"_s, u"<b>150</b>"_s}, {u"Price (₹)"_s, 1119}},
         {u"₹150"_s, 150, std::nullopt, std::nullopt, u"₹1,269 (13.40%)"_s, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(only(c.row), c.want) << c.name;
}

TEST(ParseGMPReport, KeysNamesAndSharing)
{
    // Eight entries go in and five keys come out: the repeated slug, the row with neither slug nor
    // usable name, and the bare number 7 leave nothing behind.
    const auto index = IPOParser::parseGMPReport(reply({
        QJsonObject{{u"~urlrewrite_folder_name"_s, u"/gmp/first-ipo/1/"_s},
                    {u"~ipo_name"_s, u"Sanstar Ltd."_s},
                    {u"GMP"_s, u"<b>1</b>"_s}},
        // Same slug again: dropped whole, its name is not recorded.
        QJsonObject{{u"~urlrewrite_folder_name"_s, u"/gmp/FIRST-ipo/9/"_s},
                    {u"~ipo_name"_s, u"Other Co Ltd."_s},
                    {u"GMP"_s, u"<b>2</b>"_s}},
        // Same name key under another slug: the name becomes shared.
        QJsonObject{{u"~urlrewrite_folder_name"_s, u"second-ipo"_s}, {u"~ipo_name"_s, u"Sanstar Limited"_s}},
        // No slug: filed under the name, found only by name.
        QJsonObject{{u"~urlrewrite_folder_name"_s, u""_s},
                    {u"Name"_s, u"<a href=\"#\">Kaveri Seeds</a> <i>Ltd.</i>"_s},
                    {u"GMP"_s, u"<b>3</b>"_s}},
        // A path with "/" that is not a premium page: no slug either.
        QJsonObject{{u"~urlrewrite_folder_name"_s, u"/ipo/x/5/"_s}, {u"~ipo_name"_s, u"Vindhya Agro Ltd."_s}},
        // Neither slug nor name: dropped.
        QJsonObject{{u"~urlrewrite_folder_name"_s, QJsonValue()}, {u"~ipo_name"_s, u"IPO Ltd."_s}},
        // "~ipo_name" present but blank wins over "Name".
        QJsonObject{{u"~urlrewrite_folder_name"_s, u"blank-name-ipo"_s},
                    {u"~ipo_name"_s, u" "_s},
                    {u"Name"_s, u"Ignored Ltd."_s}},
        QJsonValue(7),
    }));
    // Compared as sets, so the order of the keys does not matter. The "name:" prefix keeps entries
    // filed by name apart from slugs.
    EXPECT_EQ(QSet<QString>(index.bySlug.keyBegin(), index.bySlug.keyEnd()),
              (QSet<QString>{u"first-ipo"_s, u"second-ipo"_s, u"name:kaveri seeds"_s, u"name:vindhya agro"_s,
                             u"blank-name-ipo"_s}));
    // A value of 1, not 2, shows that the first row with a slug is the one kept.
    EXPECT_EQ(index.bySlug.value(u"first-ipo"_s).value, 1);
    // The name still points to the first slug after it became shared; it is sharedNames that stops
    // the match.
    EXPECT_EQ(index.slugByName.value(u"sanstar"_s), u"first-ipo");
    EXPECT_FALSE(index.slugByName.contains(u"other co"_s));
    EXPECT_FALSE(index.slugByName.contains(u"ignored"_s));
    EXPECT_EQ(index.sharedNames, QSet<QString>{u"sanstar"_s});

    // With no listed slugs, no quote counts as owned, so only the rules on names decide the
    // lookups below.
    const QSet<QString> none;
    // Shared names never match; a "name:" quote is found by its name.
    EXPECT_EQ(index.hit(u"elsewhere", u"Sanstar Ltd.", none), std::nullopt);
    EXPECT_EQ(index.hit(u"elsewhere", u"Kaveri Seeds Limited", none)->value, 3);
    // The name is unknown to the index, so the match can only come from the slug, compared without
    // regard to case.
    EXPECT_EQ(index.hit(u"First-IPO", u"Anything", none)->value, 1);
    EXPECT_EQ(index.hit(u"elsewhere", u"", none), std::nullopt);
}

TEST(GMPIndex, NameMatchOnlyForQuotesNoListOwns)
{
    const auto index = IPOParser::parseGMPReport(reply({
        QJsonObject{{u"~urlrewrite_folder_name"_s, u"/gmp/matangi-rubber-ipo/2290/"_s},
                    {u"~ipo_name"_s, u"Matangi Rubber Ltd."_s},
                    {u"GMP"_s, u"<b>34</b>"_s}},
    }));
    // Slugs that the issue lists already contain. A quote under one of them belongs to that issue.
    const QSet<QString> listed{u"matangi-rubber-ipo"_s};
    // Without this rule a second issue with the same name would show a premium that belongs to the
    // listed one.
    EXPECT_EQ(index.hit(u"some-other-slug", u"Matangi Rubber Ltd.", listed), std::nullopt);
    EXPECT_EQ(index.hit(u"some-other-slug", u"MATANGI RUBBER LIMITED", {})->value, 34);
    // Ownership limits matching by name only; the issue's own slug still finds the quote.
    EXPECT_EQ(index.hit(u"matangi-rubber-ipo", u"Whatever", listed)->value, 34);
}

TEST(ParseGMPReport, ReplyShapes)
{
    // A missing table counts as no rows, while text that is not JSON is an error the caller has to
    // handle.
    EXPECT_TRUE(IPOParser::parseGMPReport("{}").bySlug.isEmpty());
    EXPECT_THROW(IPOParser::parseGMPReport("nope"), JsonDecodeError);
}

} // namespace

namespace {

TEST(GMPHit, RendersAsTheSelfTestPrintsIt)
{
    // Held in an optional because the expected text starts with an outer "Optional(". Fields
    // without a value print as nil, and filled optional fields get a wrapper of their own.
    const std::optional<IPOParser::GMPHit> dash = IPOParser::GMPHit{u"—"_s, {}, {}, u"30-Nov-2026 21:40"_s, {}, 2305};
    EXPECT_EQ(Record::render(dash),
              u"Optional(Tallyport.IPOParser.GMPHit(text: \"—\", value: nil, percentText: nil, updatedOn: "
              u"Optional(\"30-Nov-2026 21:40\"), estimatedListing: nil, investorGainID: Optional(2305)))");
}

} // namespace
