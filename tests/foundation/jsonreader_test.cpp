// Json::decode reads straight from the text. These tests hold it to the
// answer of the slower road it replaced: QJsonDocument::fromJson, then
// Json::read over the parsed value.

#include "foundation/record.h"
#include "support/decodealike.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// A record of two members, for reading objects.
struct Growth
{
    QString label;
    qint64 percent = 0;

    static constexpr const char *typeName = "Growth";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("label", &Growth::label), Record::field("percent", &Growth::percent));
    }
};
// Records compare through the global template; lookup from inside
// GoogleTest finds it through this namespace.
using ::operator==;

} // namespace

TEST(JsonReader, TextsAtTheEdgesOfTheGrammar)
{
    const std::string texts[] = {
        // Numbers.
        "[1]",
        "[-0]",
        "[-0.0]",
        "[0.5]",
        "[.5]",
        "[-.5]",
        "[1.]",
        "[0.]",
        "[1.e5]",
        "[1E+2]",
        "[1.5e3]",
        "[1e]",
        "[1e+]",
        "[-]",
        "[-a]",
        "[.]",
        "[-.]",
        "[.e5]",
        "[01]",
        "[00]",
        "[+1]",
        "[0x10]",
        "[Infinity]",
        "[NaN]",
        "[1e999]",
        "[-1e999]",
        "[1e-999]",
        "[0e99999]",
        "[0.0e-999]",
        "[1e-310]",
        "[4.9e-324]",
        "[2e-324]",
        "[1.7976931348623157e308]",
        "[1.8e308]",
        "[9223372036854775807]",
        "[9223372036854775808]",
        "[-9223372036854775808]",
        "[-9223372036854775809]",
        "[99999999999999999999]",
        "[123456789012345678901234567890]",
        "[1 2]",
        "[1,]",
        "[,1]",
        "[1",
        "[]",
        "[ ]",
        // Literals.
        "[true]",
        "[false]",
        "[null]",
        "[tru]",
        "[True]",
        "[nul]",
        "[nulll]",
        "[true false]",
        "[t]",
        // Strings.
        "[\"a\tb\"]",
        "[\"a\x01\"]",
        std::string("[\"a\0b\"]", 7),
        "[\"\x7f\"]",
        "[\"\xff\"]",
        "[\"\xc0\x80\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"\xef\xbf\xbf\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\xf0\x9f\x98\x80\"]",
        "[\"\x80\"]",
        "[\"\xe2\x82\"]",
        "[\"\xdf\"]",
        "[\"\xc2\xa0\"]",
        R"(["\ud800"])",
        R"(["\ud800x"])",
        R"(["\udc00\ud800"])",
        R"(["\uD83D\uDE00"])",
        R"(["\x"])",
        R"(["\u00e9"])",
        R"(["\U00e9"])",
        R"(["\u00zz"])",
        R"(["\u00e"])",
        R"(["\u"])",
        R"(["\/"])",
        R"(["\b\f\n\r\t\"\\"])",
        "[\"\\\x80\"]",
        "[\"\\\xc3\xa9\"]",
        "[\"\\",
        "[\"abc",
        "[\"\xe2\x82\xac and \\n\"]",
        // Whole documents.
        "",
        " ",
        "5",
        "\"s\"",
        "null",
        "\xef\xbb\xbf[1]",
        " \xef\xbb\xbf[1]",
        "\xef\xbb\xbf\xef\xbb\xbf[1]",
        "[1] ",
        "[1]\n\r\t ",
        "[1]x",
        std::string("[1]\0", 4),
        "\f[1]",
        " [1]",
        "[1]]",
        "[[1]",
        "{}",
        "[{}]",
        "[{\"a\":1}]",
        "[1,{\"a\":[}]}]",
    };
    for (const std::string &text : texts) {
        const QByteArray bytes = bytesOf(text);
        EXPECT_TRUE(decodesAlike<QList<double>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<qint64>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<QString>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<std::optional<double>>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<bool>>(bytes));
        EXPECT_TRUE(decodesAlike<QList<std::optional<QString>>>(bytes));
    }
}

// Strings are scanned eight bytes at a time. A quote, a backslash, a byte of
// 0x80 or more (whole or broken UTF-8) at every place of strings around that
// width, in values and in keys, and strings cut off by the end of the text,
// must read as QJsonDocument reads them. Each text lies in memory of exactly
// its size, so that a read past its end is caught by the sanitizer build.
TEST(JsonReader, StringScanAtEveryOffset)
{
    const std::string specials[] = {
        "\\\"", "\\\\", "\\n",      "\\u00e9", "\\uD83D\\uDE00", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
        "\x80", "\xc3", "\xe2\x82", "\xff",    "\x01",           "\x7f",     "\\",
    };
    const auto decodeExactly = [](const std::string &text, auto *type) {
        using T = std::remove_pointer_t<decltype(type)>;
        std::unique_ptr<char[]> exact(new char[std::max<size_t>(text.size(), 1)]);
        std::copy(text.begin(), text.end(), exact.get());
        return Json::decode<T>(QByteArrayView(exact.get(), qsizetype(text.size())));
    };
    for (const std::string &special : specials) {
        for (size_t before = 0; before <= 17; ++before) {
            for (const size_t after : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9)}) {
                const std::string body = std::string(before, 'a') + special + std::string(after, 'b');
                const std::string texts[] = {
                    "[\"" + body + "\"]", "{\"" + body + "\":1}",
                    "[\"" + body,        // cut off inside the string
                    "[\"" + body + "\"", // cut off after it
                };
                for (const std::string &text : texts) {
                    SCOPED_TRACE(bytesOf(text).toPercentEncoding(" {}[]\":,").toStdString());
                    const auto asList = decodeExactly(text, static_cast<QList<QString> *>(nullptr));
                    const auto viaDocument = decodeViaDocument<QList<QString>>(bytesOf(text));
                    ASSERT_EQ(asList.has_value(), viaDocument.has_value());
                    if (asList) {
                        EXPECT_EQ(*asList, *viaDocument);
                    }
                    const auto asMap = decodeExactly(text, static_cast<QMap<QString, double> *>(nullptr));
                    const auto mapViaDocument = decodeViaDocument<QMap<QString, double>>(bytesOf(text));
                    ASSERT_EQ(asMap.has_value(), mapViaDocument.has_value());
                    if (asMap) {
                        EXPECT_EQ(*asMap, *mapViaDocument);
                    }
                }
            }
        }
    }
}

TEST(JsonReader, ObjectsMembersAndRepeatedKeys)
{
    const std::string texts[] = {
        R"({"label":"PAT","percent":3})",
        R"({"percent":3,"label":"PAT"})",
        R"({ "label" : "PAT" , "percent" : 3 })",
        R"({"label":"PAT","percent":3,"other":{"deep":[1,{"x":null}]}})",
        R"({"label":"PAT","percent":3,"other":[1e999]})",
        R"({"label":"PAT","percent":3,"other":"\xff"})",
        R"({"label":"PAT","percent":3,"other":"\q"})",
        R"({"label":"PAT","percent":3.0})",
        R"({"label":"PAT","percent":3.5})",
        R"({"label":"PAT","percent":"3"})",
        R"({"label":"PAT"})",
        R"({"label":null,"percent":3})",
        R"({"label":"A","label":"B","percent":3})",
        R"({"label":1,"label":"B","percent":3})",
        R"({"label":"B","percent":3,"label":1})",
        R"({"label":"B","percent":3,"label":null})",
        R"({"\u006cabel":"PAT","percent":3})",
        R"({"label":"PAT","percent":3,"percent":4})",
        R"({"label":"PAT","percent":3,})",
        R"({,"label":"PAT"})",
        R"({"label" "PAT"})",
        R"({label:"PAT"})",
        R"({"label":"PAT","percent":3}x)",
        R"({"label":"PAT","percent":3]})",
        "{\"label\"\x0b:\"PAT\",\"percent\":3}",
        "{\"lab\xff\":1,\"label\":\"PAT\",\"percent\":3}",
        R"([{"label":"PAT","percent":3}])",
    };
    for (const std::string &text : texts) {
        EXPECT_TRUE(decodesAlike<Growth>(bytesOf(text)));
        EXPECT_TRUE((decodesAlike<QMap<QString, double>>(bytesOf(text))));
        EXPECT_TRUE((decodesAlike<QMap<QString, QString>>(bytesOf(text))));
    }
    // A later value of a repeated member replaces an unreadable earlier one,
    // and an unreadable later one spoils a good earlier one.
    EXPECT_EQ(Json::decode<Growth>(R"({"label":1,"label":"B","percent":3})"), (Growth{u"B"_s, 3}));
    EXPECT_FALSE(Json::decode<Growth>(R"({"label":"B","percent":3,"label":1})"));
}

TEST(JsonReader, NestingLimit)
{
    for (int depth : {1023, 1024, 1025, 5000}) {
        const QByteArray arrays = QByteArray(depth, '[') + QByteArray(depth, ']');
        EXPECT_TRUE(decodesAlike<QList<QList<double>>>(arrays)) << depth;
        const QByteArray inObject =
            "{\"label\":\"a\",\"percent\":1,\"x\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
        EXPECT_TRUE(decodesAlike<Growth>(inObject)) << depth;
    }
}
