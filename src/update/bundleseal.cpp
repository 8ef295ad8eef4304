/*
 * Records what a bundle folder holds and later checks the folder against that record. Sealing and
 * checking share one walk, which lists the tree and hands each file and link to a callback. When
 * sealing, the callback collects digests, execute bits and link targets into JSON, written out
 * once the whole walk has passed. When checking, the record is parsed first, the callback compares
 * each item with it, and a last pass looks for recorded items the walk did not meet. The first
 * problem found ends either operation and becomes its answer.
 */
#include "update/bundleseal.h"

#include "platform/atomicfile.h"
#include "platform/localfile.h"
#include "update/filetree.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace BundleSeal {

namespace {

// Written by seal() and demanded by readSeal(), so raising it makes verify() refuse every seal
// written with the earlier number.
constexpr int sealFormat = 1;
// A seal lists a few hundred files at most; anything far larger is no seal.
constexpr qint64 largestSeal = 64LL * 1024 * 1024;

Outcome failed(const QString &problem)
{
    return Outcome{false, problem};
}

// Upper-case digits are refused because verify() compares digests as text, and FileTree::sha256
// gives lower-case ones.
bool isDigest(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// The parsed seal. Both maps are keyed by the path relative to the bundle, spelled as
// FileTree::list gives it.
struct Listing
{
    struct File
    {
        QString sha256;
        bool executable = false;
    };
    QHash<QString, File> files;
    QHash<QString, QString> links;
};

// All or nothing: a single malformed entry drops the whole seal, so verify() does not work from
// half a list.
std::optional<Listing> readSeal(const QString &bundle)
{
    const QString path = QDir(bundle).filePath(sealPath());
    // The seal itself is no link: it would vouch for whatever it points at.
    if (QFileInfo(path).isSymLink())
        return std::nullopt;
    const auto bytes = LocalFile::readRegular(path, largestSeal);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue format = root.value(u"format"_s);
    // Both objects must be present even when empty, since a missing key gives an undefined value,
    // which is no object. A format written as the text "1" is refused too.
    if (!format.isDouble() || format.toDouble() != sealFormat || !root.value(u"files"_s).isObject()
        || !root.value(u"links"_s).isObject())
        return std::nullopt;

    Listing listing;
    const QJsonObject files = root.value(u"files"_s).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QJsonValue digest = entry.value(u"sha256"_s);
        const QJsonValue executable = entry.value(u"executable"_s);
        // The types are tested because toBool() would quietly turn a wrong type into false.
        if (!it.value().isObject() || !digest.isString() || !isDigest(digest.toString()) || !executable.isBool())
            return std::nullopt;
        listing.files.insert(it.key(), {digest.toString(), executable.toBool()});
    }
    const QJsonObject links = root.value(u"links"_s).toObject();
    for (auto it = links.begin(); it != links.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        listing.links.insert(it.key(), it.value().toString());
    }
    return listing;
}

// Hands every file and link of the bundle but the seal to `visit`, which
// answers what is wrong with it (empty: nothing). Folders pass; a link that
// does not lead inside the bundle, and a device, pipe or socket, end the walk.
Outcome walk(const QString &bundle, const std::function<QString(const FileTree::Entry &)> &visit)
{
    const auto entries = FileTree::list(bundle);
    if (!entries)
        return failed(u"the bundle folder cannot be read"_s);
    for (const FileTree::Entry &entry : *entries) {
        // The seal cannot hold its own digest, so it is passed over. Folders are passed over as
        // well, so an added or removed empty folder goes unnoticed.
        if (entry.path == sealPath() || entry.kind == FileTree::Entry::Kind::directory)
            continue;
        if (entry.kind == FileTree::Entry::Kind::other)
            return failed(entry.path + u" is a device, pipe or socket"_s);
        // The callback's text is appended to the path, which is why its messages begin with a
        // space.
        if (const QString problem = visit(entry); !problem.isEmpty())
            return failed(entry.path + problem);
        if (entry.kind == FileTree::Entry::Kind::symlink && !FileTree::resolvesInside(bundle, entry.path))
            return failed(entry.path + u" is a link that does not lead inside the bundle"_s);
    }
    return Outcome{true, {}};
}

} // namespace

QString sealPath()
{
    return u"Contents/_CodeSignature/CodeResources"_s;
}

Outcome seal(const QString &bundle)
{
    QJsonObject files;
    QJsonObject links;
    const Outcome walked = walk(bundle, [&](const FileTree::Entry &entry) -> QString {
        if (entry.kind == FileTree::Entry::Kind::file) {
            const auto digest = FileTree::sha256(FileTree::below(bundle, entry.path), true);
            if (!digest)
                return u" cannot be read"_s;
            files.insert(entry.path, QJsonObject{{u"sha256"_s, *digest}, {u"executable"_s, entry.executable}});
        } else {
            // Only links get here: walk() has already dealt with folders and special items.
            links.insert(entry.path, entry.target);
        }
        return QString();
    });
    // Returning before the write leaves an earlier seal as it was.
    if (!walked.ok)
        return walked;

    const QJsonObject root{{u"format"_s, sealFormat}, {u"files"_s, files}, {u"links"_s, links}};
    const QString path = QDir(bundle).filePath(sealPath());
    if (!QDir().mkpath(QFileInfo(path).path())
        || !AtomicFile::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented)))
        return failed(u"the seal cannot be written"_s);
    return Outcome{true, {}};
}

// Compares in both directions: the walk finds what was added or changed, the loops after it find
// what is gone.
Outcome verify(const QString &bundle)
{
    const auto listing = readSeal(bundle);
    if (!listing)
        return failed(u"no readable seal"_s);

    QSet<QString> seen;
    const Outcome walked = walk(bundle, [&](const FileTree::Entry &entry) -> QString {
        seen.insert(entry.path);
        if (entry.kind == FileTree::Entry::Kind::file) {
            const auto listed = listing->files.constFind(entry.path);
            if (listed == listing->files.constEnd())
                return u" is not in the seal"_s;
            if (listed->executable != entry.executable)
                return u" changed its execute permission"_s;
            // An unreadable file gives no digest, which equals no listed text, so it is reported
            // as changed.
            if (FileTree::sha256(FileTree::below(bundle, entry.path), true) != listed->sha256)
                return u" changed"_s;
        } else {
            const auto listed = listing->links.constFind(entry.path);
            if (listed == listing->links.constEnd())
                return u" is not in the seal"_s;
            if (*listed != entry.target)
                return u" points elsewhere"_s;
        }
        return QString();
    });
    if (!walked.ok)
        return walked;
    // A listed file replaced by a folder is caught here: the walk skips folders, so its path was
    // not put in `seen`.
    for (auto it = listing->files.begin(); it != listing->files.end(); ++it)
        if (!seen.contains(it.key()))
            return failed(it.key() + u" is missing"_s);
    for (auto it = listing->links.begin(); it != listing->links.end(); ++it)
        if (!seen.contains(it.key()))
            return failed(it.key() + u" is missing"_s);
    return Outcome{true, {}};
}

} // namespace BundleSeal
