/*
 * Holds the text of a desktop entry to an exact form, first for a plain bundle identifier and
 * program path, then for values that carry line breaks or field names. DesktopEntry::text builds
 * the whole entry, and lineOf picks single values out of it for comparison. The tests share no
 * state.
 */
#include "platform/desktopentry.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The menu entry of an installed bundle: the updater writes it with
// DesktopEntry::text, the install rules from the same template (the install
// itself is checked in tests/app/desktopinstall_test.cpp).
namespace {

// Gives what follows the equals sign on the first line with this key. The sign is part of the
// match, so a longer key with the same beginning is passed over. Without such a line the result is
// empty.
QByteArray lineOf(const QByteArray &entry, const QByteArray &key)
{
    for (const QByteArray &line : entry.split('\n')) {
        if (line.startsWith(QByteArray(key + '=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

TEST(DesktopEntry, NamesTheBundlesProgramIconAndWindowClass)
{
    const QByteArray entry = DesktopEntry::text(u"com.example.orvane"_s, u"/opt/Orvane.app/Contents/MacOS/Orvane"_s);
    EXPECT_EQ(entry, "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=Orvane\n"
                     "Comment=Results days and IPOs of the Indian stock market\n"
                     "Exec=\"/opt/Orvane.app/Contents/MacOS/Orvane\"\n"
                     "Icon=com.example.orvane\n"
                     "Terminal=false\n"
                     "Categories=Office;Finance;\n"
                     "StartupWMClass=Orvane\n");
    // The window's class is what the launcher gives the application.
    EXPECT_EQ(QString::fromUtf8(lineOf(entry, "StartupWMClass")), QString::fromUtf16(DesktopEntry::windowClass));
    EXPECT_EQ(DesktopEntry::fileName(u"com.example.orvane"_s), u"com.example.orvane.desktop"_s);
}

TEST(DesktopEntry, ValuesCannotAddLinesOrFields)
{
    struct Case
    {
        const char *name;
        QString identifier;
        QString program;
        QByteArray icon;
        QByteArray exec;
    };
    // The expected line break is two characters, a backslash and an n. Names between @ signs must
    // come out as they went in: an inserted value is not itself filled in.
    const QList<Case> cases{
        {"LineBreakInIdentifier", u"com.example\nExec=/bin/evil"_s, u"/o/Orvane"_s, "com.example\\nExec=/bin/evil",
         "\"/o/Orvane\""},
        {"LineBreakInPath", u"com.example"_s, u"/o\nExec=/bin/evil/Orvane"_s, "com.example",
         "\"/o\\nExec=/bin/evil/Orvane\""},
        {"FieldNameInPath", u"com.example"_s, u"/@ORVANE_BUNDLE_IDENTIFIER@/Orvane"_s, "com.example",
         "\"/@ORVANE_BUNDLE_IDENTIFIER@/Orvane\""},
        {"FieldNameInIdentifier", u"@ORVANE_DESKTOP_EXEC@"_s, u"/o/Orvane"_s, "@ORVANE_DESKTOP_EXEC@", "\"/o/Orvane\""},
    };
    for (const Case &c : cases) {
        const QByteArray entry = DesktopEntry::text(c.identifier, c.program);
        // The header and eight keys make nine line feeds; a raw break from a value would make ten.
        EXPECT_EQ(entry.count('\n'), 9) << c.name;
        EXPECT_EQ(lineOf(entry, "Icon"), c.icon) << c.name;
        EXPECT_EQ(lineOf(entry, "Exec"), c.exec) << c.name;
        EXPECT_EQ(lineOf(entry, "Exec"), DesktopEntry::execValue(c.program).toUtf8()) << c.name;
    }
}

} // namespace
