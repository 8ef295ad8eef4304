// The JSON writer: the escapes JSON requires, texts that are not valid
// UTF-16, and the separators between keys, values and nested containers.

#include "foundation/jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(JsonWriterEscaping, EscapesWhatJsonRequires)
{
    JsonWriter writer;
    writer.beginArray();
    writer.string(u"q\" b\\ s/ \n\r\t\b\f \u0001\u001f \u007f \u20b9 \U0001F600"_s);
    writer.endArray();
    EXPECT_EQ(writer.bytes(), QByteArray("[\"q\\\" b\\\\ s/ \\n\\r\\t\\b\\f \\u0001\\u001f \x7f \xe2\x82\xb9 "
                                         "\xf0\x9f\x98\x80\"]"));
}

TEST(JsonWriterEscaping, LoneSurrogatesSurviveRoundTrip)
{
    // The literal is split because b is a hexadecimal digit and would be read as part of the
    // \xd800 escape. A low surrogate before a high one forms no pair either.
    const QString text = u"a\xd800"_s + u"b\xdc00\xdbff"_s;
    JsonWriter writer;
    writer.beginArray();
    writer.string(text);
    writer.endArray();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(writer.bytes(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << writer.bytes().constData();
    EXPECT_EQ(document.array().at(0).toString(), text);
}

TEST(JsonWriterEscaping, KeysAndNestingAreSeparatedProperly)
{
    JsonWriter writer;
    writer.beginObject();
    writer.key(u"a\"b");
    writer.beginArray();
    writer.integer(-1);
    writer.boolean(true);
    writer.null();
    writer.beginObject();
    writer.endObject();
    EXPECT_TRUE(writer.number(-0.0));
    writer.endArray();
    writer.key(QLatin1StringView("c"));
    // JSON has no infinity, so number() returns false and writes nothing. The key "c" is still
    // waiting, and the next string becomes its value.
    EXPECT_FALSE(writer.number(std::numeric_limits<double>::infinity()));
    writer.string(u"d");
    writer.endObject();
    EXPECT_EQ(writer.bytes(), QByteArray(R"({"a\"b":[-1,true,null,{},0],"c":"d"})"));
}

} // namespace
