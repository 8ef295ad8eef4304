/*
 * Finds the bundle around an executable by walking up its path, and answers questions from that
 * bundle's property list or from compiled-in values. Both sources fill one map under the same
 * keys, so the accessors need not know which was used; only the bundle path, empty for compiled-in
 * values, tells them apart.
 */
#include "platform/bundleinfo.h"

#include "buildconfig.h"
#include "foundation/numbertext.h"
#include "platform/plistreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

QString currentExecutable()
{
    // /proc/self/exe works before any Qt application object exists, which is
    // when the command-line switches are looked at.
    return QFile::symLinkTarget(u"/proc/self/exe"_s);
}

} // namespace

const BundleInfo &BundleInfo::main()
{
    // Initialised once, even if several threads arrive together; the reference stays good until
    // exit.
    static const BundleInfo snapshot = forExecutable(currentExecutable());
    return snapshot;
}

BundleInfo BundleInfo::compiledIn()
{
    BundleInfo info;
    info.m_info.insert(u"CFBundleIdentifier"_s, QStringLiteral(ORVANE_COMPILED_BUNDLE_IDENTIFIER));
    info.m_info.insert(u"CFBundleVersion"_s, QStringLiteral(ORVANE_COMPILED_BUILD_NUMBER));
    info.m_info.insert(u"CFBundleShortVersionString"_s, QStringLiteral(ORVANE_COMPILED_SHORT_VERSION));
    info.m_info.insert(u"CFBundleExecutable"_s, QStringLiteral(ORVANE_COMPILED_EXECUTABLE));
    return info;
}

std::optional<BundleInfo> BundleInfo::fromBundle(const QString &bundlePath)
{
    const auto plist = PlistReader::readFile(bundlePath + u"/Contents/Info.plist"_s);
    // A list whose root is an array or plain value counts as unreadable.
    if (!plist || plist->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    BundleInfo info;
    // Drops a trailing slash, with which pathExtension() would find no file name and give an empty
    // suffix.
    info.m_bundlePath = QDir::cleanPath(bundlePath);
    info.m_info = plist->toMap();
    return info;
}

BundleInfo BundleInfo::forExecutable(const QString &executablePath)
{
    if (executablePath.isEmpty())
        return compiledIn();
    const QFileInfo exe(executablePath);
    const QDir macos = exe.absoluteDir();
    QDir contents = macos;
    // cdUp() moves `contents` inside the condition, so the name test after it sees the parent: for
    // /opt/X.app/Contents/MacOS/x, first "MacOS", then "Contents".
    if (macos.dirName() != u"MacOS" || !contents.cdUp() || contents.dirName() != u"Contents")
        return compiledIn();
    QDir bundle = contents;
    if (!bundle.cdUp() || !bundle.dirName().endsWith(u".app"))
        return compiledIn();
    if (auto info = fromBundle(bundle.absolutePath()))
        return *info;
    return compiledIn();
}

QString BundleInfo::identifier() const
{
    return infoString(u"CFBundleIdentifier"_s);
}

QString BundleInfo::shortVersion() const
{
    return infoString(u"CFBundleShortVersionString"_s);
}

QString BundleInfo::executableName() const
{
    return infoString(u"CFBundleExecutable"_s);
}

bool BundleInfo::isUpdateTestIdentifier(QStringView identifier)
{
    return identifier.endsWith(u".updatetest");
}

QString BundleInfo::pathExtension() const
{
    if (m_bundlePath.isEmpty())
        return QString();
    return QFileInfo(m_bundlePath).suffix();
}

qint64 BundleInfo::buildNumber() const
{
    // The value may be an integer or text, as the compiled-in one is; any other type gives 0.
    const QVariant value = m_info.value(u"CFBundleVersion"_s);
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString)
        return NumberText::parseInteger(value.toString().trimmed()).value_or(0);
    return 0;
}

QString BundleInfo::infoString(const QString &key) const
{
    const QVariant value = m_info.value(key);
    // Checked by type because toString() alone would turn a number into text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
