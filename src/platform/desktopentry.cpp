#include "platform/desktopentry.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace DesktopEntry {

QString fileName(const QString &identifier)
{
    return identifier + u".desktop"_s;
}

namespace {

// A value of the string type: back-slashes doubled, line breaks and tabs as
// their escapes, so no value can start a line of its own.
QString stringValue(const QString &text)
{
    QString value;
    for (QChar c : text) {
        if (c == u'\\')
            value += u"\\\\"_s;
        else if (c == u'\n')
            value += u"\\n"_s;
        else if (c == u'\t')
            value += u"\\t"_s;
        else if (c == u'\r')
            value += u"\\r"_s;
        else
            value += c;
    }
    return value;
}

} // namespace

QString execValue(const QString &program)
{
    // Inside the quotes of an Exec argument, ", `, $ and \ take a back-slash;
    // a field code's % is doubled; then the value as a whole is a string.
    // desktop/installentry.cmake writes the installed entry's Exec by the
    // same rules.
    QString quoted = u"\""_s;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return stringValue(quoted);
}

QByteArray text(const QString &identifier, const QString &program)
{
    // The template is compiled in (see src/CMakeLists.txt). Its fields are
    // filled in one pass, so a value that happens to hold a field's name
    // stays as it is.
    QFile file(u":/Orvane/Desktop/orvane.desktop.in"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString entry = QString::fromUtf8(file.readAll());
    const QString exec = u"@ORVANE_DESKTOP_EXEC@"_s;
    const QString icon = u"@ORVANE_BUNDLE_IDENTIFIER@"_s;
    QString filled;
    qsizetype at = 0;
    while (at < entry.size()) {
        if (QStringView(entry).sliced(at).startsWith(exec)) {
            filled += execValue(program);
            at += exec.size();
        } else if (QStringView(entry).sliced(at).startsWith(icon)) {
            filled += stringValue(identifier);
            at += icon.size();
        } else {
            filled += entry[at++];
        }
    }
    return filled.toUtf8();
}

} // namespace DesktopEntry
