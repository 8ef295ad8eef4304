/*
 * Pins the stored JSON form of the IPO summary and detail records. Fixture functions build a
 * minimal and a full version of each record; the tests encode them, compare exact bytes or sets of
 * member names, and decode them again to an equal record. Other tests take the encoded object,
 * change one member through QJsonObject and decode the result, to show which changes are tolerated
 * and which make the whole record unreadable. Equality, hashing and the derived search keys are
 * covered as well.
 */
#include "records/ipodetail.h"
#include "records/iposummary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Goes through Qt's own parser, so the checks on member names do not rest on Json::decode. Text
// that does not parse, or whose root is not an object, gives an empty object, and the comparison
// of keys then fails.
QJsonObject parsed(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// Pairs with sortedList: both sides of a comparison are sorted the same way, so these checks
// ignore the order in which members are written. Only the tests that compare bytes fix that order.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

QStringList sortedList(QStringList list)
{
    list.sort();
    return list;
}

// Uses EXPECT and not ASSERT because ASSERT macros need a function that returns void. A failed
// encode is reported here, and the caller goes on with an empty byte array.
template <class T>
QByteArray encoded(const T &value)
{
    const auto bytes = Json::encode(value);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(QByteArray());
}

// Leaves every optional member unset, so the encoded row shows which members are written
// regardless. The status is set to unknown, whose stored text is an em dash.
IPOSummary minimalSummary()
{
    IPOSummary s;
    s.id = 1234;
    s.name = u"Acme Ltd"_s;
    s.slug = u"acme-ltd"_s;
    s.board = IPOBoard::mainboard;
    s.priceText = u"\u2014"_s;
    s.listingAt = u"BSE, NSE"_s;
    s.status = IPOLifecycle::unknown;
    // Must come after name is set, because nameLower is made from it. With no nseSymbol the
    // derived symbolLower is an empty string, not an absent member.
    s.deriveSearchKeys();
    return s;
}

// The values are given by position, so a change in the order of the record's fields must be
// followed here. All nine are filled because the full summary test expects all nine keys.
IPOSubscription fullSubscription()
{
    return IPOSubscription{1.5, 2.25, 3.0, 2.5, 10.75, 0.5, 4.0, u"1,23,456"_s, u"Dec 5, 2026 5:00 PM"_s};
}

// Starts from the minimal row and fills the optional members. A new optional member must be set
// here too, or the full row would no longer write every member.
IPOSummary fullSummary()
{
    IPOSummary s = minimalSummary();
    s.board = IPOBoard::sme;
    s.openDate = Date{818000000};
    s.closeDate = Date{818259200};
    s.listingDate = Date{818518400};
    s.priceText = u"₹100 to ₹105"_s;
    s.issueSizeCr = 123.45;
    s.nseSymbol = u"ACME"_s;
    s.status = IPOLifecycle::open;
    s.gmpText = u"₹25"_s;
    s.gmpValue = 25;
    s.gmpPercentText = u"23.81%"_s;
    s.gmpUpdatedOn = u"05-Dec 10:02"_s;
    s.estimatedListingText = u"₹130 (23.81%)"_s;
    s.investorGainId = 987;
    s.subscription = fullSubscription();
    // Runs a second time because nseSymbol was set after minimalSummary derived its keys; without
    // it symbolLower would stay empty instead of becoming "acme".
    s.deriveSearchKeys();
    return s;
}

// Sets the required texts only. The board, lotTiers and gmpHistory keep their defaults and are
// still written, the two lists as empty arrays.
IPODetail minimalDetail()
{
    IPODetail d;
    d.id = 1234;
    d.name = u"Acme Ltd"_s;
    d.slug = u"acme-ltd"_s;
    d.openDateText = u"\u2014"_s;
    d.closeDateText = u"\u2014"_s;
    d.listingDateText = u"\u2014"_s;
    d.allotmentDateText = u"\u2014"_s;
    d.refundDateText = u"\u2014"_s;
    d.priceBandText = u"\u2014"_s;
    d.faceValueText = u"\u2014"_s;
    d.issueSizeText = u"\u2014"_s;
    d.marketCapText = u"\u2014"_s;
    d.listingAt = u"\u2014"_s;
    d.companyBrief = u"No company brief available."_s;
    d.gmpNote = u"Live grey-market premium (InvestorGain) \u2014 unofficial, not from NSE/SEBI."_s;
    return d;
}

// Every member has a value, because the full detail test looks for all ten keys in the first
// gmpHistory entry.
IPOGMPDay fullGMPDay()
{
    return IPOGMPDay{u"05-12-2026"_s,   25.0, u"₹25"_s,   u"12.5×"_s,     u"₹130"_s, u"₹3,250"_s,
                     u"05-Dec 10:02"_s, true, u"Today"_s, u"2026-12-05"_s};
}

IPOFinancials fullFinancials()
{
    IPOFinancials f;
    f.basis = u"Restated Consolidated"_s;
    f.unit = u"₹ Crore"_s;
    f.periods = {IPOFinancialPeriod{u"FY24"_s, false}, IPOFinancialPeriod{u"Sep 2024"_s, true}};
    // The absent second value of the first row takes a null entry through the full round trip. The
    // equality test later puts 0.0 in this same place, so it must stay absent.
    f.rows = {IPOFinancialRow{u"Revenue"_s, {12.5, std::nullopt}}, IPOFinancialRow{u"PAT"_s, {-1.25, 3.0}}};
    f.note = u"Amounts in crore"_s;
    f.growth = {IPOGrowth{u"Revenue"_s, -12}};
    f.growthBasis = u"FY23 → FY24"_s;
    return f;
}

IPODetail fullDetail()
{
    IPODetail d = minimalDetail();
    d.board = IPOBoard::sme;
    d.nseSymbol = u"ACME"_s;
    d.openDateText = u"Fri, Dec 4, 2026"_s;
    d.openDate = Date{818000000};
    d.closeDate = Date{818259200};
    d.allotmentDate = Date{818345600};
    d.listingDate = Date{818518400};
    d.priceBandText = u"₹100 to ₹105"_s;
    d.freshIssueText = u"₹80 Cr"_s;
    d.offerForSaleText = u"₹43.45 Cr"_s;
    d.offerType = u"Book Built Issue IPO"_s;
    d.lotSize = 142;
    d.minApplicationShares = 142;
    // The tier with all its members comes first, since the key check reads only the first element;
    // the second tier carries the absent lots and shares. The amount text agrees with 142 shares
    // at ₹105, but it is stored as text and does not follow lotSize.
    d.lotTiers = {IPOLotTier{u"Minimum"_s, 1, 142, u"₹14,910"_s},
                  IPOLotTier{u"B-HNI (Min)"_s, std::nullopt, std::nullopt, u"\u2014"_s}};
    d.allotmentURL = WebURL{u"https://example.com/allot?id=1&x=%20y"_s};
    d.registrarName = u"Registrar Pvt Ltd"_s;
    // The quotes and the line break need escapes in JSON, so the round trip also covers escaping
    // inside a list of texts.
    d.leadManagers = QList<QString>{u"Lead One"_s, u"Lead \"Two\"\n"_s};
    d.subscription = fullSubscription();
    d.gmpText = u"₹25"_s;
    d.gmpValue = 25;
    d.gmpPercentText = u"23.81%"_s;
    d.gmpUpdatedOn = u"05-Dec 10:02"_s;
    d.estimatedListingText = u"₹130"_s;
    d.gmpHistory = {fullGMPDay()};
    d.financials = fullFinancials();
    d.ratios = QList<IPOMetric>{IPOMetric{u"P/E"_s, u"21.5"_s, u"before → after the issue"_s}};
    d.ratiosAsOf = u"Mar 31, 2026"_s;
    // The second row has one cell under two headers; it must come back just as short, neither
    // padded nor refused.
    d.peers = IPOTable{{u"Company"_s, u"P/E"_s}, {{u"Peer A"_s, u"30"_s}, {u"Peer B"_s}}};
    d.peersNote = u"As on Dec 1, 2026"_s;
    d.proceeds = QList<IPOProceed>{IPOProceed{u"Working capital"_s, u"50.00"_s}};
    d.links = QList<IPOLink>{IPOLink{u"RHP"_s, WebURL{u"https://example.com/rhp.pdf"_s}}};
    return d;
}

} // namespace

TEST(IPOSummaryRecord, MinimalRowWritesOnlyItsRequiredMembersAndReadsBackEqual)
{
    const IPOSummary row = minimalSummary();
    const QByteArray bytes = encoded(row);
    // Comparing bytes fixes the order of members, the omission of unset optionals and the dash
    // written as plain UTF-8 rather than as an escape. It also shows symbolLower written as ""
    // when there is no symbol.
    EXPECT_EQ(bytes, R"({"id":1234,"name":"Acme Ltd","slug":"acme-ltd","board":"Mainboard","priceText":"—",)"
                     R"("listingAt":"BSE, NSE","status":"—","nameLower":"acme ltd","symbolLower":""})"_ba);
    const auto back = Json::decode<IPOSummary>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, row);
}

// The twelve optional members join the nine of the minimal row, which makes 21 keys. A member
// added to the record must be added to this list and to fullSummary.
TEST(IPOSummaryRecord, FullRowWritesEveryMemberAndReadsBackEqual)
{
    const IPOSummary row = fullSummary();
    const QByteArray bytes = encoded(row);
    EXPECT_EQ(sortedKeys(parsed(bytes)), sortedList({u"id"_s,
                                                     u"name"_s,
                                                     u"slug"_s,
                                                     u"board"_s,
                                                     u"openDate"_s,
                                                     u"closeDate"_s,
                                                     u"listingDate"_s,
                                                     u"priceText"_s,
                                                     u"issueSizeCr"_s,
                                                     u"listingAt"_s,
                                                     u"nseSymbol"_s,
                                                     u"status"_s,
                                                     u"gmpText"_s,
                                                     u"gmpValue"_s,
                                                     u"gmpPercentText"_s,
                                                     u"gmpUpdatedOn"_s,
                                                     u"estimatedListingText"_s,
                                                     u"investorGainId"_s,
                                                     u"subscription"_s,
                                                     u"nameLower"_s,
                                                     u"symbolLower"_s}));
    EXPECT_EQ(sortedKeys(parsed(bytes).value(u"subscription").toObject()),
              sortedList({u"qib"_s, u"sNII"_s, u"bNII"_s, u"nii"_s, u"retail"_s, u"employee"_s, u"total"_s,
                          u"applications"_s, u"asOf"_s}));
    const auto back = Json::decode<IPOSummary>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, row);
    // Equal records must hash alike, or a decoded row could not be found again in a hash
    // container.
    EXPECT_EQ(qHash(*back), qHash(row));
}

// The texts are matched exactly, case included, and a text that matches no value refuses the whole
// row; it does not fall back to the unknown status.
TEST(IPOSummaryRecord, EnumerationTextsAreExact)
{
    struct Case
    {
        const char *name;
        QString board;
        QString status;
        std::optional<IPOBoard> expectedBoard; // nothing: the row is unreadable
        // Compared only when expectedBoard has a value; in the unreadable rows it is just a
        // placeholder.
        IPOLifecycle expectedStatus;
    };
    const Case cases[] = {
        {"SME board", u"SME"_s, u"Open"_s, IPOBoard::sme, IPOLifecycle::open},
        {"em dash status", u"Mainboard"_s, u"\u2014"_s, IPOBoard::mainboard, IPOLifecycle::unknown},
        {"every status", u"Mainboard"_s, u"Upcoming"_s, IPOBoard::mainboard, IPOLifecycle::upcoming},
        {"closed", u"Mainboard"_s, u"Closed"_s, IPOBoard::mainboard, IPOLifecycle::closed},
        {"listed", u"Mainboard"_s, u"Listed"_s, IPOBoard::mainboard, IPOLifecycle::listed},
        {"lower-case board", u"sme"_s, u"Open"_s, std::nullopt, {}},
        {"lower-case status", u"Mainboard"_s, u"open"_s, std::nullopt, {}},
        {"upper-case status", u"Mainboard"_s, u"LISTED"_s, std::nullopt, {}},
        {"hyphen for dash", u"Mainboard"_s, u"-"_s, std::nullopt, {}},
        {"unknown word", u"Mainboard"_s, u"Unknown"_s, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        // Starts from a readable row each time, so the two replaced members alone decide the
        // outcome.
        QJsonObject object = parsed(encoded(minimalSummary()));
        object.insert(u"board"_s, c.board);
        object.insert(u"status"_s, c.status);
        const auto row = Json::decode<IPOSummary>(QJsonDocument(object).toJson());
        EXPECT_EQ(row.has_value(), c.expectedBoard.has_value()) << c.name;
        // Both conditions are needed: if the outcome differs from the table, the EXPECT above
        // reports it and the loop goes on without dereferencing an empty optional.
        if (row && c.expectedBoard) {
            EXPECT_EQ(row->board, *c.expectedBoard) << c.name;
            EXPECT_EQ(row->status, c.expectedStatus) << c.name;
        }
    }
    EXPECT_EQ(rawValue(IPOLifecycle::unknown), u"\u2014"_s);
    EXPECT_EQ(rawValue(IPOBoard::mainboard), u"Mainboard"_s);
    // The reverse lookup is just as strict, and gives nothing for a text that differs only in
    // case.
    EXPECT_FALSE(enumFromRawValue<IPOBoard>(u"MAINBOARD"));
}

// Each case spoils one member of a full row. An optional member may be missing or null, but one
// that is present with the wrong type refuses the row just as a missing required member does.
TEST(IPOSummaryRecord, UnreadableRows)
{
    const QJsonObject good = parsed(encoded(fullSummary()));
    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
    };
    // The value 1e19 is a whole number but lies above the largest signed 64-bit value, about
    // 9.22e18, so it must be refused rather than wrapped or clamped.
    const Case cases[] = {
        {"id missing", [](QJsonObject &o) { o.remove(u"id"_s); }},
        {"id with a fraction", [](QJsonObject &o) { o.insert(u"id"_s, 12.5); }},
        {"id as text", [](QJsonObject &o) { o.insert(u"id"_s, u"1234"_s); }},
        {"id beyond 64 bits", [](QJsonObject &o) { o.insert(u"id"_s, 1e19); }},
        {"investorGainId with a fraction", [](QJsonObject &o) { o.insert(u"investorGainId"_s, 1.5); }},
        {"nameLower null", [](QJsonObject &o) { o.insert(u"nameLower"_s, QJsonValue::Null); }},
        {"symbolLower missing", [](QJsonObject &o) { o.remove(u"symbolLower"_s); }},
        {"openDate as text", [](QJsonObject &o) { o.insert(u"openDate"_s, u"2026-12-04"_s); }},
        {"subscription qib as text",
         [](QJsonObject &o) {
             // toObject() returns a copy, so the changed subscription has to be inserted again to
             // take effect.
             QJsonObject s = o.value(u"subscription").toObject();
             s.insert(u"qib"_s, u"1.5"_s);
             o.insert(u"subscription"_s, s);
         }},
        {"subscription as array", [](QJsonObject &o) { o.insert(u"subscription"_s, QJsonArray()); }},
    };
    for (const Case &c : cases) {
        QJsonObject object = good;
        c.change(object);
        EXPECT_FALSE(Json::decode<IPOSummary>(QJsonDocument(object).toJson())) << c.name;
    }
}

// Null reads like an absent member, and an unknown member is skipped, so a row that carries extra
// members stays readable. The unknown member is not kept and is gone when the row is written
// again.
TEST(IPOSummaryRecord, NullAndUnknownMembersAndEmptySubscription)
{
    QJsonObject object = parsed(encoded(minimalSummary()));
    object.insert(u"gmpValue"_s, QJsonValue::Null);
    object.insert(u"nseSymbol"_s, QJsonValue::Null);
    object.insert(u"somethingNew"_s, u"x"_s);
    object.insert(u"subscription"_s, QJsonObject());
    const auto row = Json::decode<IPOSummary>(QJsonDocument(object).toJson());
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->gmpValue);
    EXPECT_FALSE(row->nseSymbol);
    // An empty object is a subscription that is present with nothing in it, which differs from no
    // subscription at all; it is written back as {} and not left out.
    ASSERT_TRUE(row->subscription);
    EXPECT_EQ(*row->subscription, IPOSubscription{});
    EXPECT_FALSE(parsed(encoded(*row)).contains(u"somethingNew"));
    EXPECT_EQ(encoded(*row->subscription), "{}"_ba);
}

TEST(IPOSummaryRecord, WithStatusDerivesSearchKeysAgainAndCopiesTheRest)
{
    // The capital É lies outside ASCII, so lowering only A to Z would leave it unchanged and fail
    // the check for "éclair foods".
    IPOSummary row = fullSummary();
    row.name = u"ÉCLAIR Foods"_s;
    row.nameLower = u"stale"_s;
    row.symbolLower = u"stale"_s;
    // Taken after the stale keys are planted, so the comparison below also shows that with()
    // leaves the original's own keys alone.
    const IPOSummary before = row;

    const IPOSummary listed = row.with(IPOLifecycle::listed);
    EXPECT_EQ(row, before); // the original does not change
    EXPECT_EQ(listed.status, IPOLifecycle::listed);
    EXPECT_EQ(listed.nameLower, u"éclair foods"_s);
    EXPECT_EQ(listed.symbolLower, u"acme"_s);

    // Built from the original with only the status and the two keys replaced, so any other field
    // that with() failed to copy shows up as a difference. The keys may come from listed because
    // they were checked above.
    IPOSummary expected = before;
    expected.status = IPOLifecycle::listed;
    expected.nameLower = listed.nameLower;
    expected.symbolLower = listed.symbolLower;
    EXPECT_EQ(listed, expected);

    // The row still holds the stale symbolLower, so an empty result shows that the key is derived
    // from the missing symbol and not copied.
    row.nseSymbol.reset();
    EXPECT_EQ(row.with(IPOLifecycle::open).symbolLower, QString());
}

TEST(IPOSummaryRecord, EqualityCoversEveryField)
{
    const IPOSummary a = fullSummary();
    IPOSummary b = a;
    b.subscription->retail = 10.5;
    EXPECT_NE(a, b);
    b = a;
    // Negative and positive zero compare equal although their bits differ, so the hash must not be
    // taken from the raw bits.
    b.gmpValue = -0.0;
    IPOSummary c = a;
    c.gmpValue = 0.0;
    EXPECT_EQ(b, c);
    EXPECT_EQ(qHash(b), qHash(c));

    IPOSubscription s1 = fullSubscription(), s2 = fullSubscription();
    // Two absent values are equal, while an absent value and 1 are not.
    s1.total.reset();
    s2.total.reset();
    EXPECT_EQ(s1, s2);
    s2.total = 1;
    EXPECT_NE(s1, s2);
}

TEST(IPODetailRecord, MinimalDetailWritesItsEighteenRequiredMembersAndReadsBackEqual)
{
    const IPODetail detail = minimalDetail();
    const QByteArray bytes = encoded(detail);
    const QJsonObject object = parsed(bytes);
    EXPECT_EQ(sortedKeys(object),
              sortedList({u"id"_s, u"name"_s, u"slug"_s, u"board"_s, u"openDateText"_s, u"closeDateText"_s,
                          u"listingDateText"_s, u"allotmentDateText"_s, u"refundDateText"_s, u"priceBandText"_s,
                          u"faceValueText"_s, u"issueSizeText"_s, u"marketCapText"_s, u"listingAt"_s, u"lotTiers"_s,
                          u"companyBrief"_s, u"gmpNote"_s, u"gmpHistory"_s}));
    // Empty lists of a detail are required members: they are written as [] and not left out, and a
    // detail without gmpHistory does not read.
    EXPECT_EQ(object.value(u"lotTiers"), QJsonArray());
    EXPECT_EQ(object.value(u"gmpHistory"), QJsonArray());
    const auto back = Json::decode<IPODetail>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, detail);
}

// The 18 required members and 26 optional ones make 44. A new member belongs in fullDetail, in the
// list of keys and in the count.
TEST(IPODetailRecord, FullDetailWritesEveryMemberOfEveryPartAndReadsBackEqual)
{
    const IPODetail detail = fullDetail();
    const QByteArray bytes = encoded(detail);
    const QJsonObject object = parsed(bytes);
    EXPECT_EQ(sortedKeys(object), sortedList({u"id"_s,
                                              u"name"_s,
                                              u"slug"_s,
                                              u"board"_s,
                                              u"nseSymbol"_s,
                                              u"openDateText"_s,
                                              u"closeDateText"_s,
                                              u"listingDateText"_s,
                                              u"allotmentDateText"_s,
                                              u"refundDateText"_s,
                                              u"openDate"_s,
                                              u"closeDate"_s,
                                              u"allotmentDate"_s,
                                              u"listingDate"_s,
                                              u"priceBandText"_s,
                                              u"faceValueText"_s,
                                              u"issueSizeText"_s,
                                              u"freshIssueText"_s,
                                              u"offerForSaleText"_s,
                                              u"offerType"_s,
                                              u"marketCapText"_s,
                                              u"listingAt"_s,
                                              u"lotSize"_s,
                                              u"minApplicationShares"_s,
                                              u"lotTiers"_s,
                                              u"companyBrief"_s,
                                              u"allotmentURL"_s,
                                              u"registrarName"_s,
                                              u"leadManagers"_s,
                                              u"subscription"_s,
                                              u"gmpText"_s,
                                              u"gmpValue"_s,
                                              u"gmpPercentText"_s,
                                              u"gmpUpdatedOn"_s,
                                              u"estimatedListingText"_s,
                                              u"gmpNote"_s,
                                              u"gmpHistory"_s,
                                              u"financials"_s,
                                              u"ratios"_s,
                                              u"ratiosAsOf"_s,
                                              u"peers"_s,
                                              u"peersNote"_s,
                                              u"proceeds"_s,
                                              u"links"_s}));
    EXPECT_EQ(object.size(), 44);

    // Looks only at the first element of an array member, so the first entry of each list in
    // fullDetail must have all its optional members set.
    auto firstOf = [&](const char16_t *member) { return object.value(member).toArray().first().toObject(); };
    EXPECT_EQ(sortedKeys(firstOf(u"lotTiers")), sortedList({u"label"_s, u"lots"_s, u"shares"_s, u"amountText"_s}));
    EXPECT_EQ(sortedKeys(firstOf(u"gmpHistory")),
              sortedList({u"date"_s, u"gmp"_s, u"gmpText"_s, u"subscriptionText"_s, u"estimatedListingText"_s,
                          u"estProfitText"_s, u"lastUpdated"_s, u"isLatest"_s, u"badge"_s, u"isoDay"_s}));
    const QJsonObject financials = object.value(u"financials").toObject();
    EXPECT_EQ(sortedKeys(financials),
              sortedList({u"basis"_s, u"unit"_s, u"periods"_s, u"rows"_s, u"note"_s, u"growth"_s, u"growthBasis"_s}));
    EXPECT_EQ(sortedKeys(financials.value(u"periods").toArray().first().toObject()),
              sortedList({u"label"_s, u"isInterim"_s}));
    EXPECT_EQ(sortedKeys(financials.value(u"rows").toArray().first().toObject()),
              sortedList({u"label"_s, u"values"_s}));
    EXPECT_EQ(sortedKeys(financials.value(u"growth").toArray().first().toObject()),
              sortedList({u"label"_s, u"percent"_s}));
    EXPECT_EQ(sortedKeys(firstOf(u"ratios")), sortedList({u"label"_s, u"value"_s, u"hint"_s}));
    EXPECT_EQ(sortedKeys(object.value(u"peers").toObject()), sortedList({u"headers"_s, u"rows"_s}));
    EXPECT_EQ(sortedKeys(firstOf(u"proceeds")), sortedList({u"text"_s, u"amountCr"_s}));
    EXPECT_EQ(sortedKeys(firstOf(u"links")), sortedList({u"title"_s, u"url"_s}));

    const auto back = Json::decode<IPODetail>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, detail);
    EXPECT_EQ(qHash(*back), qHash(detail));
    // Written again, the bytes are the same: nothing was lost on the way.
    EXPECT_EQ(encoded(*back), bytes);
}

// An absent value keeps its place as null; leaving it out would move 30 from the third position to
// the second. The whole number 30.0 is written as 30 and still reads back equal.
TEST(IPODetailRecord, FinancialValuesKeepAbsentEntriesAsNull)
{
    const IPOFinancialRow row{u"Revenue"_s, {12.5, std::nullopt, 30.0}};
    const QByteArray bytes = encoded(row);
    EXPECT_EQ(bytes, R"({"label":"Revenue","values":[12.5,null,30]})"_ba);
    const auto back = Json::decode<IPOFinancialRow>(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->values.size(), 3);
    EXPECT_EQ(back->values[0], 12.5);
    EXPECT_FALSE(back->values[1]);
    EXPECT_EQ(back->values[2], 30.0);
    EXPECT_EQ(*back, row);
}

// Empty lists are written even inside nested parts, whereas the unset basis, note and growthBasis
// of the financials leave no member behind.
TEST(IPODetailRecord, EmptyPartsAreWrittenAndReadBack)
{
    const IPOTable table;
    EXPECT_EQ(encoded(table), R"({"headers":[],"rows":[]})"_ba);
    EXPECT_EQ(Json::decode<IPOTable>(encoded(table)), table);

    IPOFinancials financials;
    financials.unit = u"₹ Crore"_s;
    EXPECT_EQ(encoded(financials), R"({"unit":"₹ Crore","periods":[],"rows":[],"growth":[]})"_ba);
}

TEST(IPODetailRecord, WebAddressesKeepTheirText)
{
    IPODetail detail = minimalDetail();
    // The capitals, the default port, the "/../" and the "%7e" are all things that normalising an
    // address would change, and the stored text must keep each of them.
    detail.allotmentURL = WebURL{u"HTTPS://Example.com:443/a/../b?q=%7e&r=1#top"_s};
    detail.links = QList<IPOLink>{IPOLink{u"Company site"_s, WebURL{u"http://example.com"_s}}};
    const QJsonObject object = parsed(encoded(detail));
    EXPECT_EQ(object.value(u"allotmentURL").toString(), u"HTTPS://Example.com:443/a/../b?q=%7e&r=1#top"_s);
    EXPECT_EQ(Json::decode<IPODetail>(encoded(detail)), detail);
}

TEST(IPODetailRecord, UnreadableDetails)
{
    const QJsonObject good = parsed(encoded(fullDetail()));
    // The unchanged object must decode first; otherwise every case below would pass for the wrong
    // reason.
    ASSERT_TRUE(Json::decode<IPODetail>(QJsonDocument(good).toJson()));

    // Changes one member of the first element of an array member.
    auto inFirst = [](const char16_t *array, std::function<void(QJsonObject &)> change) {
        // The captures are by value because the returned function outlives this call. The array
        // and its first element are copies too, so each is put back after the change: the element
        // into the list, then the list into the object.
        return [array, change](QJsonObject &o) {
            QJsonArray list = o.value(array).toArray();
            QJsonObject first = list.first().toObject();
            change(first);
            list.replace(0, first);
            o.insert(QStringView(array), list);
        };
    };
    // The same idea for the single financials object: copy it out, change it, insert it again.
    auto inFinancials = [](std::function<void(QJsonObject &)> change) {
        return [change](QJsonObject &o) {
            QJsonObject f = o.value(u"financials").toObject();
            change(f);
            o.insert(u"financials"_s, f);
        };
    };
    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
    };
    const Case cases[] = {
        {"link url empty", inFirst(u"links", [](QJsonObject &l) { l.insert(u"url"_s, u""_s); })},
        {"link url not an address", inFirst(u"links", [](QJsonObject &l) { l.insert(u"url"_s, u"http://[::1"_s); })},
        {"link url missing", inFirst(u"links", [](QJsonObject &l) { l.remove(u"url"_s); })},
        {"allotmentURL empty", [](QJsonObject &o) { o.insert(u"allotmentURL"_s, u""_s); }},
        {"allotmentURL a number", [](QJsonObject &o) { o.insert(u"allotmentURL"_s, 5); }},
        {"gmp day without isLatest", inFirst(u"gmpHistory", [](QJsonObject &d) { d.remove(u"isLatest"_s); })},
        {"gmp day isLatest as text",
         inFirst(u"gmpHistory", [](QJsonObject &d) { d.insert(u"isLatest"_s, u"true"_s); })},
        {"financials without growth", inFinancials([](QJsonObject &f) { f.remove(u"growth"_s); })},
        {"financials without unit", inFinancials([](QJsonObject &f) { f.remove(u"unit"_s); })},
        {"growth percent with a fraction", inFinancials([](QJsonObject &f) {
             // The percentage of a growth entry is a whole number: the fixture's -12 reads, and
             // 1.5 is refused rather than rounded.
             f.insert(u"growth"_s, QJsonArray{QJsonObject{{u"label"_s, u"PAT"_s}, {u"percent"_s, 1.5}}});
         })},
        {"values entry as text", inFinancials([](QJsonObject &f) {
             // Entries of values may be numbers or null, but a number written as text is refused.
             f.insert(u"rows"_s, QJsonArray{QJsonObject{{u"label"_s, u"PAT"_s}, {u"values"_s, QJsonArray{u"1"_s}}}});
         })},
        {"board in lower case", [](QJsonObject &o) { o.insert(u"board"_s, u"mainboard"_s); }},
        {"lotSize with a fraction", [](QJsonObject &o) { o.insert(u"lotSize"_s, 142.5); }},
        {"null inside leadManagers",
         [](QJsonObject &o) {
             // Null stands for absence only where the member or entry is optional. A list of plain
             // texts has no absent entries, so one null refuses the detail.
             o.insert(u"leadManagers"_s, QJsonArray{u"A"_s, QJsonValue::Null});
         }},
        {"null inside lotTiers", [](QJsonObject &o) { o.insert(u"lotTiers"_s, QJsonArray{QJsonValue::Null}); }},
        {"null inside a peers row",
         [](QJsonObject &o) {
             o.insert(u"peers"_s, QJsonObject{{u"headers"_s, QJsonArray()},
                                              {u"rows"_s, QJsonArray{QJsonArray{u"x"_s, QJsonValue::Null}}}});
         }},
        {"gmpNote null", [](QJsonObject &o) { o.insert(u"gmpNote"_s, QJsonValue::Null); }},
        {"gmpHistory missing", [](QJsonObject &o) { o.remove(u"gmpHistory"_s); }},
        {"subscription total as text",
         [](QJsonObject &o) {
             // A subscription may lack all its other members, so the text in total is the only
             // reason for the refusal.
             o.insert(u"subscription"_s, QJsonObject{{u"total"_s, u"2"_s}});
         }},
    };
    for (const Case &c : cases) {
        // A fresh copy for each case, so that changes do not add up from one case to the next.
        QJsonObject object = good;
        c.change(object);
        EXPECT_FALSE(Json::decode<IPODetail>(QJsonDocument(object).toJson())) << c.name;
    }
}

// Covers both ways of being absent, a removed key and an explicit null, at the top level and
// inside a gmpHistory entry.
TEST(IPODetailRecord, OptionalMembersMissingOrNullReadAsAbsent)
{
    QJsonObject object = parsed(encoded(fullDetail()));
    object.remove(u"allotmentURL"_s);
    object.insert(u"links"_s, QJsonValue::Null);
    QJsonArray days = object.value(u"gmpHistory").toArray();
    QJsonObject day = days.first().toObject();
    day.remove(u"badge"_s);
    day.remove(u"isoDay"_s);
    // The edited entry goes back into the array and the array into the object, because both were
    // taken out as copies.
    days.replace(0, day);
    object.insert(u"gmpHistory"_s, days);

    const auto detail = Json::decode<IPODetail>(QJsonDocument(object).toJson());
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->allotmentURL);
    EXPECT_FALSE(detail->links);
    EXPECT_FALSE(detail->gmpHistory.first().badge);
    EXPECT_FALSE(detail->gmpHistory.first().isoDay);
}

TEST(IPODetailRecord, EqualityFollowsOrderAndNumbers)
{
    const IPODetail a = fullDetail();
    IPODetail b = a;
    // The same two tiers in the other order make a different detail, so equality must compare
    // lists by position.
    std::swap(b.lotTiers[0], b.lotTiers[1]);
    EXPECT_NE(a, b);

    b = a;
    b.financials->rows[0].values[1] = 0.0; // absent equals only absent
    EXPECT_NE(a, b);

    b = a;
    // An empty fragment adds only the "#", yet the addresses count as different, in keeping with
    // WebURL holding its text as given.
    b.links->first().url = WebURL{u"https://example.com/rhp.pdf#"_s};
    EXPECT_NE(a, b);
}

// JSON has no form for NaN or infinity, so encoding the whole record gives nothing, whether the
// number sits in a nested row or at the top level.
TEST(IPODetailRecord, NonFiniteNumbersCannotBeWritten)
{
    IPODetail detail = fullDetail();
    detail.financials->rows[0].values[0] = std::nan("");
    EXPECT_FALSE(Json::encode(detail));
    // Starts from a new detail, since the NaN left in the old one would make the second check pass
    // by itself.
    detail = fullDetail();
    detail.gmpValue = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(Json::encode(detail));
}
