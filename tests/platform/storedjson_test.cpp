// Json::decode over the program's own stored records: lists of result
// events counted ahead, and damaged copies of an IPO detail file and a caps
// file, each held to the answer of QJsonDocument::fromJson and Json::read.

#include "platform/datacache.h"
#include "records/companyresult.h"
#include "records/ipodetail.h"
#include "support/decodealike.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

IPODetail sampleDetail()
{
    IPODetail d;
    d.id = 1234;
    d.name = u"Acme \"Foods\" — ₹ 😀"_s;
    d.slug = u"acme/foods"_s;
    d.board = IPOBoard::sme;
    d.nseSymbol = u"ACME"_s;
    d.openDateText = u"Fri, Dec 4, 2026"_s;
    for (QString *text : {&d.closeDateText, &d.listingDateText, &d.allotmentDateText, &d.refundDateText,
                          &d.priceBandText, &d.faceValueText, &d.issueSizeText, &d.marketCapText, &d.listingAt})
        *text = u"\u2014"_s;
    d.openDate = Date{818000000};
    d.lotSize = 142;
    d.lotTiers = {IPOLotTier{u"Minimum"_s, 1, 142, u"₹14,910"_s}};
    d.companyBrief = u"Line one\nLine two\ttabbed \\ backslash"_s;
    d.allotmentURL = WebURL{u"https://example.com/a?b=1"_s};
    d.leadManagers = QList<QString>{u"Lead One"_s};
    d.subscription =
        IPOSubscription{1.5, std::nullopt, 3.0, std::nullopt, 10.75, std::nullopt, 4.0, u"1,234"_s, std::nullopt};
    d.gmpValue = -2.5;
    d.gmpNote = u"note"_s;
    d.gmpHistory = {IPOGMPDay{u"05-12-2026"_s, 25.0, u"₹25"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              true, u"Today"_s, u"2026-12-05"_s}};
    IPOFinancials f;
    f.unit = u"₹ Crore"_s;
    f.periods = {IPOFinancialPeriod{u"FY24"_s, false}};
    f.rows = {IPOFinancialRow{u"Revenue"_s, {12.5, std::nullopt, 1e-7, 123456789012.25}}};
    f.growth = {IPOGrowth{u"PAT"_s, -3}};
    d.financials = f;
    d.peers = IPOTable{{u"Company"_s}, {{u"Peer A"_s, u"30"_s}, {}}};
    d.links = QList<IPOLink>{IPOLink{u"RHP"_s, WebURL{u"https://example.com/rhp.pdf"_s}}};
    return d;
}

DataCache::CachedCaps sampleCaps()
{
    return DataCache::CachedCaps{Date{818136000}, {{u"ABB"_s, 1.25e12}, {u"M&M"_s, 3e12}, {u""_s, 0}}, 2345};
}

} // namespace

// Lists of large records are counted before they are read, from a look
// ahead that skips strings; the count only makes room, and a damaged text
// still reads as nothing.
TEST(JsonReader, ListsCountedAheadReadAlike)
{
    const CompanyResult event{u"TCS|2026-10-15"_s,
                              u"TCS"_s,
                              u"Tata \"C\" [S], {x}"_s,
                              Date{815000000},
                              u"Financial Results"_s,
                              u"ended \\ 30/06"_s,
                              1e12,
                              202606,
                              QList<qint64>{202603},
                              u"tcs"_s,
                              u"tata \"c\" [s], {x}"_s};
    const QByteArray one = *Json::encode(event);
    const QByteArray texts[] = {
        "[]",
        "[" + one + "]",
        "[" + one + "," + one + "," + one + "]",
        "[ " + one + " , " + one + " ]",
        "[" + one + ",]",
        "[" + one,
        "[" + one + "," + one.left(one.size() / 2),
        "[" + one + "," + one + "]]",
        "[" + one.left(20),
    };
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.left(80).toStdString());
        EXPECT_TRUE(decodesAlike<QList<CompanyResult>>(text));
        const auto read = Json::decode<QList<CompanyResult>>(text);
        if (read && !read->isEmpty()) {
            EXPECT_EQ(read->first(), event);
        }
    }
    // A text of commas asks for little room, and reads as nothing.
    const QByteArray commas = "[" + QByteArray(100000, ',') + "]";
    JsonReader reader(commas);
    EXPECT_LE(reader.countElements(32), commas.size() / 32);
    EXPECT_FALSE(Json::decode<QList<CompanyResult>>(commas));
}

// Damaged copies of real files, made with a fixed seed.
TEST(JsonReader, DamagedFilesDecodeAlike)
{
    const QByteArray tokens[] = {"null",  "\"",   "\\",   "1e999",   ",",        "]",     "}", "{",
                                 "[",     ":",    "\xff", "0",       "-",        ".",     " ", "true",
                                 "\\u00", "\xc3", "1.5",  "\"id\":", "\"x\":1,", "1e-400"};
    const QByteArray seeds[] = {*Json::encode(sampleDetail()), *Json::encode(sampleCaps())};
    std::mt19937 random(20261205);
    auto below = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(random)); };
    int readable = 0;
    for (int round = 0; round < 4000; ++round) {
        const bool isDetail = round % 2 == 0;
        QByteArray bytes = seeds[isDetail ? 0 : 1];
        const int changes = 1 + int(below(3));
        for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
            const qsizetype at = below(bytes.size());
            switch (below(4)) {
            case 0: bytes.remove(at, 1 + below(4)); break;
            case 1: bytes.insert(at, tokens[below(std::size(tokens))]); break;
            case 2: bytes[at] = char(below(256)); break;
            case 3: bytes.truncate(at); break;
            }
        }
        const bool alike = isDetail ? decodesAlike<IPODetail>(bytes) : decodesAlike<DataCache::CachedCaps>(bytes);
        EXPECT_TRUE(alike) << "round " << round;
        if (isDetail ? Json::decode<IPODetail>(bytes).has_value()
                     : Json::decode<DataCache::CachedCaps>(bytes).has_value())
            ++readable;
    }
    // Some damage is harmless (white space, a changed letter in a text): the
    // comparison must have seen readable files too, not only failures.
    EXPECT_GT(readable, 100);
}
