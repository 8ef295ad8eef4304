/*
 * Turns an XML property list into a tree of QVariant values, or into nothing when any part of it
 * is refused. Parser makes one forward pass over a single QXmlStreamReader: run finds the plist
 * element, readValue converts the element the reader stands on and calls itself for the contents
 * of arrays and dictionaries, and nextStart and text move the reader on. The reader's position is
 * the state they share: readValue must be entered on a start element and, when it succeeds, leaves
 * the reader on the matching end element. A Parser is therefore good for one run.
 */
#include "platform/plistreader.h"

#include "foundation/numbertext.h"
#include "platform/localfile.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace {

// Containers are read by recursion, so this bounds the stack. The outermost value has depth 0, and
// a value at depth 65 fails the whole read.
constexpr int maxDepth = 64;
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

class Parser
{
public:
    explicit Parser(const QByteArray &xml)
        : m_xml(xml)
    {
    }

    std::optional<QVariant> run()
    {
        // Find <plist>, then exactly one value inside it.
        if (!nextStart() || m_xml.name() != u"plist")
            return std::nullopt;
        if (!nextStart())
            return std::nullopt;
        auto value = readValue(0);
        if (!value)
            return std::nullopt;
        // Nothing but the closing </plist> may follow.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (!accept(token))
                return std::nullopt;
            if (token == QXmlStreamReader::StartElement)
                return std::nullopt;
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                return std::nullopt;
        }
        if (m_xml.hasError())
            return std::nullopt;
        return value;
    }

private:
    bool accept(QXmlStreamReader::TokenType token)
    {
        // The usual plist DOCTYPE declares no entities and passes. One that declares some is
        // refused, as is a reference the reader could not resolve, so values hold only text
        // written out in the document.
        if (token == QXmlStreamReader::DTD && !m_xml.entityDeclarations().isEmpty())
            return false;
        if (token == QXmlStreamReader::EntityReference)
            return false;
        return token != QXmlStreamReader::Invalid;
    }

    // Moves to the next start element; false at an end element, the end, or an error.
    bool nextStart()
    {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (!accept(token))
                return false;
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::EndElement)
                return false;
            if (token == QXmlStreamReader::Characters && !m_xml.isWhitespace())
                return false;
        }
        return false;
    }

    // Collects the text up to the element's end tag. It can arrive in pieces, so "a<!-- x -->b"
    // gives "ab"; a child element makes it fail.
    std::optional<QString> text()
    {
        QString out;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (!accept(token))
                return std::nullopt;
            if (token == QXmlStreamReader::Characters)
                out += m_xml.text();
            else if (token == QXmlStreamReader::EndElement)
                return out;
            else if (token != QXmlStreamReader::Comment)
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<QVariant> readValue(int depth)
    {
        if (depth > maxDepth)
            return std::nullopt;
        const QString name = m_xml.name().toString();
        if (name == u"string") {
            auto t = text();
            if (!t)
                return std::nullopt;
            // Kept exactly as written, while numbers and dates are trimmed before they are parsed.
            return QVariant(*t);
        }
        if (name == u"integer") {
            auto t = text();
            if (!t)
                return std::nullopt;
            auto n = NumberText::parseInteger(t->trimmed());
            if (!n)
                return std::nullopt;
            return QVariant(qint64(*n));
        }
        if (name == u"real") {
            auto t = text();
            if (!t)
                return std::nullopt;
            auto n = NumberText::parseDouble(t->trimmed());
            if (!n)
                return std::nullopt;
            return QVariant(*n);
        }
        if (name == u"true" || name == u"false") {
            // Even an empty element has an end tag to consume. Left unread, it would look to the
            // enclosing array or dict like its own end and cut the contents short.
            auto t = text();
            if (!t || !t->trimmed().isEmpty())
                return std::nullopt;
            return QVariant(name == u"true");
        }
        if (name == u"data") {
            auto t = text();
            if (!t)
                return std::nullopt;
            QByteArray compact = t->toLatin1();
            // Base64 in a plist is often wrapped and indented, and the strict decoding below would
            // reject that white space.
            compact.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
            auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return std::nullopt;
            return QVariant(*decoded);
        }
        if (name == u"date") {
            auto t = text();
            if (!t)
                return std::nullopt;
            QDateTime dt = QDateTime::fromString(t->trimmed(), Qt::ISODate);
            if (!dt.isValid())
                return std::nullopt;
            return QVariant(dt.toUTC());
        }
        if (name == u"array") {
            QVariantList list;
            while (nextStart()) {
                auto v = readValue(depth + 1);
                if (!v)
                    return std::nullopt;
                list.append(*v);
            }
            // nextStart also gives false for stray text and for errors. Only a proper close leaves
            // the reader on an end element, so this tells a finished array from a broken one.
            if (m_xml.hasError() || !m_xml.isEndElement())
                return std::nullopt;
            return QVariant(list);
        }
        if (name == u"dict") {
            QVariantMap map;
            while (nextStart()) {
                // Keys and values are siblings, so each round takes one of both:
                // <key>a</key><integer>1</integer> adds a with 1. A last key without a value
                // fails, as nextStart then meets the end of the dict.
                if (m_xml.name() != u"key")
                    return std::nullopt;
                auto key = text();
                if (!key || !nextStart())
                    return std::nullopt;
                auto v = readValue(depth + 1);
                if (!v)
                    return std::nullopt;
                // A repeated key replaces the earlier value, and the map sorts by key, so the
                // file's order is not kept.
                map.insert(*key, *v);
            }
            if (m_xml.hasError() || !m_xml.isEndElement())
                return std::nullopt;
            return QVariant(map);
        }
        // An unknown element fails the whole document; it is not skipped.
        return std::nullopt;
    }

    QXmlStreamReader m_xml;
};

} // namespace

namespace PlistReader {

std::optional<QVariant> read(const QByteArray &xml)
{
    return Parser(xml).run();
}

std::optional<QVariant> readFile(const QString &path)
{
    // Only a regular file: a pipe would block the read, a device never end.
    const auto bytes = LocalFile::readRegular(path, maxFileSize);
    if (!bytes)
        return std::nullopt;
    return read(*bytes);
}

} // namespace PlistReader
