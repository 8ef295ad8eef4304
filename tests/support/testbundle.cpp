/*
 * Builds small application folders on disk and edits their Info.plist. The property list is
 * written by one function and read back by a stream parser that keeps text values, and a key
 * change is a read, a merge and a full rewrite. A bundle can be sealed in this process or by
 * running the separate seal tool. Changing keys does not seal the bundle again; that is left to
 * the caller.
 */
#include "support/testbundle.h"

#include "update/bundleseal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace TestBundle {

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, not just a file that won't open.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray escaped(const QString &text)
{
    // Keeps characters such as & and < from breaking the XML: "A&B" is written as "A&amp;B".
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

QByteArray infoPlist(const QList<std::pair<QString, QString>> &keys)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto &[key, value] : keys)
        xml += "\t<key>" + escaped(key) + "</key>\n\t<string>" + escaped(value) + "</string>\n";
    xml += "</dict>\n</plist>\n";
    return xml;
}

QString make(const QString &path, const TestBundleContents &contents)
{
    QDir().mkpath(path + u"/Contents/MacOS"_s);
    QList<std::pair<QString, QString>> keys{{u"CFBundleIdentifier"_s, contents.identifier},
                                            {u"CFBundleVersion"_s, contents.build},
                                            {u"CFBundleExecutable"_s, contents.executable},
                                            {u"CFBundleShortVersionString"_s, u"1.0"_s}};
    // Added after the standard keys without a check for duplicates; a repeated key appears twice
    // in the file.
    keys += contents.keys;
    writeFile(path + u"/Contents/Info.plist"_s, infoPlist(keys));
    // The program is written under the name Info.plist gives, unless that
    // name is no plain file name (a test of a bad name).
    const bool plainName = !contents.executable.isEmpty() && !contents.executable.contains(u'/')
                           && contents.executable != u"." && contents.executable != u"..";
    // A name such as "../x" stays in Info.plist as given, while the program itself goes to
    // Contents/MacOS/Orvane and so stays inside the bundle.
    const QString program = path + u"/Contents/MacOS/"_s + (plainName ? contents.executable : u"Orvane"_s);
    writeFile(program, contents.program);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Last, so that the seal is made over the finished plist, program and permissions.
    if (contents.sealed)
        BundleSeal::seal(path);
    return path;
}

QList<std::pair<QString, QString>> readKeys(const QString &bundle)
{
    QFile file(bundle + u"/Contents/Info.plist"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<std::pair<QString, QString>> keys;
    QXmlStreamReader xml(&file);
    QString key;
    // Also ends at malformed XML, in which case the keys read up to there are returned.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A key waits here for its text. In "key A, true, key B, string x" the second key replaces
        // the first, so only B with x is listed.
        if (xml.name() == u"key")
            key = xml.readElementText();
        else if (xml.name() == u"string" && !key.isEmpty())
            keys.append({std::exchange(key, QString()), xml.readElementText()});
    }
    return keys;
}

bool setKeys(const QString &bundle, const QList<std::pair<QString, QString>> &changes)
{
    QList<std::pair<QString, QString>> keys = readKeys(bundle);
    // No keys means the file was unreadable or held no text, and nothing is written then.
    if (keys.isEmpty())
        return false;
    for (const auto &[key, value] : changes) {
        auto it = std::find_if(keys.begin(), keys.end(), [&](const auto &p) { return p.first == key; });
        // A known key keeps its place in the file; a new one goes to the end.
        if (it != keys.end())
            it->second = value;
        else
            keys.append({key, value});
    }
    return writeFile(bundle + u"/Contents/Info.plist"_s, infoPlist(keys));
}

bool sealWithTool(const QString &bundle)
{
    QProcess tool;
    tool.start(QStringLiteral(ORVANE_SEAL_TOOL), {u"seal"_s, bundle});
    // The exit code says something only after a normal exit, so a crash or a run over 60 seconds
    // is ruled out first.
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace TestBundle
