/*
 * Builds zip archives entry by entry or from raw bytes, writes each to a temporary folder as
 * update.zip, and unpacks it into the folder dest beside it. Results are judged by the disk as
 * well as by the returned outcome: the tests list what stands in dest and what stands next to it,
 * and look for leftovers after a refusal. The unpack helper does these steps for archives built by
 * ZipArchive, while the tests that need damaged or foreign bytes write the file themselves.
 */
#include "support/ziparchive.h"
#include "update/archiveunpacker.h"
#include "update/filetree.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a good build archive holds.
void addBundle(ZipArchive &zip, const QString &app = u"Orvane.app"_s)
{
    // A name that ends in a slash is how a zip archive marks a folder.
    zip.addDirectory(app + u"/"_s);
    zip.addDirectory(app + u"/Contents/"_s);
    zip.addFile(app + u"/Contents/Info.plist"_s, "<plist/>");
    zip.addFile(app + u"/Contents/MacOS/Orvane"_s, "#!/bin/sh\n", 0755);
    // The target is read from the folder that holds the link, so Resources leads to
    // Contents/MacOS.
    zip.addSymlink(app + u"/Contents/Resources"_s, u"MacOS"_s);
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and System are needed to see dot files, pipes and dangling links; without them such a
    // leftover would go unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

struct Unpacked
{
    ArchiveUnpacker::Outcome outcome;
    QStringList outside; // what stands beside the destination afterwards
    QStringList inside;  // what stands in it
};

// Unpacks into <tmp>/dest and reports what else appeared in <tmp>.
Unpacked unpack(const ZipArchive &zip, QTemporaryDir &tmp, const ArchiveUnpacker::Limits &limits = {},
                const std::atomic<bool> *stop = nullptr)
{
    const QString archive = tmp.filePath(u"update.zip"_s);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has to return one.
    EXPECT_TRUE(zip.writeTo(archive));
    const QString dest = tmp.filePath(u"dest"_s);
    QDir().mkpath(dest);
    // Only the outcome is filled here. Both lists start empty and are read from the disk once the
    // unpacker has returned.
    Unpacked result{ArchiveUnpacker::unpack(archive, dest, limits, stop), {}, {}};
    result.outside = entriesOf(tmp.path());
    // This helper made dest and update.zip itself, so whatever remains in the list came from the
    // unpacker.
    result.outside.removeAll(u"dest"_s);
    result.outside.removeAll(u"update.zip"_s);
    result.inside = entriesOf(dest);
    return result;
}

} // namespace

TEST(ArchiveUnpacker, GoodArchiveUnpacksWithItsLinksAndPermissions)
{
    QTemporaryDir tmp;
    ZipArchive zip;
    addBundle(zip);
    // Asks for setuid and for write access by everyone. Kept within 0755, the mode 04777 becomes
    // 0755, which is checked below.
    zip.addFile(u"Orvane.app/Contents/setuid"_s, "x", 04777);
    const Unpacked result = unpack(zip, tmp);
    ASSERT_TRUE(result.outcome.ok) << result.outcome.problem.toStdString();
    EXPECT_TRUE(result.outside.isEmpty());

    const QString app = tmp.filePath(u"dest/Orvane.app"_s);
    QFile info(app + u"/Contents/Info.plist"_s);
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(info.readAll(), "<plist/>");
    // symLinkTarget gives an absolute path, so the stored target MacOS is compared in its full
    // form.
    EXPECT_EQ(QFile::symLinkTarget(app + u"/Contents/Resources"_s), app + u"/Contents/MacOS"_s);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(app + u"/Contents/MacOS/Orvane"_s).constData(), &st), 0);
    // The mask 07777 drops the file type but keeps setuid, setgid and the sticky bit, so one of
    // those left set would fail the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat(QFile::encodeName(app + u"/Contents/setuid"_s).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "modes are kept within 0755";
    ASSERT_EQ(::stat(QFile::encodeName(app + u"/Contents/Info.plist"_s).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Every archive here must be refused whole: nothing may appear outside the
// destination folder, and nothing it wrote stays inside.
TEST(ArchiveUnpacker, HostileArchivesAreRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(ZipArchive &)> add;
        ArchiveUnpacker::Limits limits = {};
        // The entry the refusal names, when it matters which one.
        const char *refusedAt = nullptr;
    };
    // Zeros compress a thousand to one: the archive stays small.
    const QByteArray zeros(16 * 1024 * 1024, '\0');
    // Each case adds its entries after those of addBundle. Contents/Info.plist is therefore
    // already taken when a case names it again, and good entries come before the bad one, so a
    // refusal also has to clear away whatever was written of them.
    const QList<Case> cases{
        {"a .. part", [](ZipArchive &z) { z.addFile(u"Orvane.app/../escaped"_s, "x"); }},
        {"a leading ..", [](ZipArchive &z) { z.addFile(u"../escaped"_s, "x"); }},
        {"an absolute name", [](ZipArchive &z) { z.addFile(u"/tmp/orvane-escaped"_s, "x"); }},
        {"a . part", [](ZipArchive &z) { z.addFile(u"Orvane.app/./x"_s, "x"); }},
        {"an empty part", [](ZipArchive &z) { z.addFile(u"Orvane.app//x"_s, "x"); }},
        {"an absolute link", [](ZipArchive &z) { z.addSymlink(u"Orvane.app/etc"_s, u"/etc"_s); }},
        {"a link that climbs out", [](ZipArchive &z) { z.addSymlink(u"Orvane.app/up"_s, u"../../escaped"_s); }},
        {"an empty link", [](ZipArchive &z) { z.addSymlink(u"Orvane.app/none"_s, QString()); }},
        {"a link to the root, then a file through it",
         [](ZipArchive &z) {
             // From Orvane.app the target ".." is dest itself, which is still inside, and the file
             // would land at dest/escaped. The archive must be refused all the same.
             z.addSymlink(u"Orvane.app/root"_s, u".."_s);
             z.addFile(u"Orvane.app/root/escaped"_s, "x");
         }},
        {"a link that climbs out through another link",
         [](ZipArchive &z) {
             // Read as text, Orvane.app/../top/.. folds back to dest. On the disk top leads to
             // dest itself, so the last ".." climbs to the folder above it. Only following the
             // links shows the escape.
             z.addSymlink(u"top"_s, u"."_s);
             z.addSymlink(u"Orvane.app/up"_s, u"../top/.."_s);
         }},
        {"a file written through a link",
         [](ZipArchive &z) {
             // Contents is a real folder of the bundle, so the file would land in a harmless
             // place. It is the path through a link that must be refused, wherever the link leads.
             z.addSymlink(u"Orvane.app/into"_s, u"Contents"_s);
             z.addFile(u"Orvane.app/into/x"_s, "x");
         }},
        {"a name given twice", [](ZipArchive &z) { z.addFile(u"Orvane.app/Contents/Info.plist"_s, "again"); }},
        {"a folder over a file", [](ZipArchive &z) { z.addDirectory(u"Orvane.app/Contents/Info.plist/"_s); }},
        // Zip bombs: refused at the first entry past a limit, which is never
        // written; the entries after it are never reached.
        {"16 MiB of zeros: past the ratio to the archive",
         [&zeros](ZipArchive &z) {
             // This case keeps the default limits, so the default ratio has to stop it. The entry
             // after it has a bad name of its own; a refusal that names the zeros shows that the
             // unpacker stopped before reaching that one.
             z.addFile(u"Orvane.app/Contents/zeros"_s, zeros);
             z.addFile(u"../after-the-bomb"_s, "x");
         },
         {},
         "Orvane.app/Contents/zeros"},
        {"past the total, the first entry that goes past it",
         [](ZipArchive &z) {
             // The bundle's files hold 8 + 10 bytes, so this entry brings the total to 618, within
             // 1000. The next one would make it 1218 and is the one the refusal must name. The
             // ratio limit of 1000000 is too high to play a part.
             z.addFile(u"Orvane.app/Contents/a"_s, QByteArray(600, 'a'));
             z.addFile(u"Orvane.app/Contents/b"_s, QByteArray(600, 'b'));
             z.addFile(u"../after-the-bomb"_s, "x");
         },
         {1000, 1000000},
         "Orvane.app/Contents/b"},
        {"one file alone past the total",
         [](ZipArchive &z) { z.addFile(u"Orvane.app/Contents/big"_s, QByteArray(1001, 'x')); },
         {1000, 1000000},
         "Orvane.app/Contents/big"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        ZipArchive zip;
        addBundle(zip);
        c.add(zip);
        const Unpacked result = unpack(zip, tmp, c.limits);
        EXPECT_FALSE(result.outcome.ok);
        EXPECT_TRUE(result.outside.isEmpty()) << result.outside.join(u' ').toStdString();
        EXPECT_TRUE(result.inside.isEmpty()) << "left behind: " << result.inside.join(u' ').toStdString();
        if (c.refusedAt) {
            // Only the start of the message is fixed: the entry's name and the reason. What
            // follows may change without breaking the test.
            EXPECT_TRUE(result.outcome.problem.startsWith(QString::fromUtf8(c.refusedAt) + u": past the limit"_s))
                << result.outcome.problem.toStdString();
        }
        // The absolute name points outside the temporary folder, where the listing cannot see it,
        // so it is looked up directly.
        EXPECT_FALSE(QFile::exists(u"/tmp/orvane-escaped"_s));
    }
}

// Within the limits an archive unpacks: the total is what its files hold,
// and the ratio is taken to the archive's own size.
TEST(ArchiveUnpacker, ArchivesWithinTheLimitsUnpack)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        ArchiveUnpacker::Limits limits;
    };
    // 1000 + 10 + 8 is 1018 bytes, the data and the two files of the bundle. The link's target
    // would add five, so the first case passes only if links are left out and the limit itself is
    // still allowed. In the second, six entries with at least 76 bytes of headers each, and 22 at
    // the end, make an archive of 478 bytes or more, so 4096 zeros stay below nine to one.
    const QList<Case> cases{
        {"exactly the total", QByteArray(1000, 'a'), {1000 + 10 + 8, 1000000}},
        {"zeros below the default ratio", QByteArray(4096, '\0'), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        ZipArchive zip;
        addBundle(zip); // 8 + 10 bytes of files and a link
        zip.addFile(u"Orvane.app/Contents/data"_s, c.data);
        const Unpacked result = unpack(zip, tmp, c.limits);
        EXPECT_TRUE(result.outcome.ok) << result.outcome.problem.toStdString();
        EXPECT_EQ(result.inside, QStringList{u"Orvane.app"_s});
    }
}

// A stop asked for (the application quits) ends the unpack as refused and
// removes what it wrote.
TEST(ArchiveUnpacker, AStoppedUnpackLeavesNothing)
{
    QTemporaryDir tmp;
    ZipArchive zip;
    addBundle(zip);
    // Already set when the call begins, so the result does not hang on timing or on a second
    // thread.
    const std::atomic<bool> stop{true};
    const Unpacked result = unpack(zip, tmp, {}, &stop);
    EXPECT_FALSE(result.outcome.ok);
    // The exact word tells a stop apart from a refusal over what the archive holds.
    EXPECT_EQ(result.outcome.problem, u"stopped"_s);
    EXPECT_TRUE(result.inside.isEmpty()) << result.inside.join(u' ').toStdString();
}

TEST(ArchiveUnpacker, WhatIsNotAZipArchiveIsRefused)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    ZipArchive good;
    addBundle(good);
    // Bytes that do not compress, so that half the archive ends inside them.
    QByteArray noise(200000, Qt::Uninitialized);
    // A linear congruential generator with a fixed start gives the same bytes on each run. The
    // unsigned product wraps at 32 bits by design, and the top eight bits are taken because the
    // low bits of such a sequence repeat after a short period.
    quint32 seed = 12345;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    good.addFile(u"Orvane.app/Contents/MacOS/data"_s, noise);
    const QByteArray zip = good.bytes();
    ASSERT_FALSE(zip.isEmpty());
    // A zip archive keeps its directory of entries at the end, so the one cut in half has lost it,
    // although its first entries are still whole.
    const QList<Case> cases{
        {"empty", QByteArray()},
        {"text", "not an archive"},
        {"cut in half", zip.left(zip.size() / 2)},
        {"a tar archive", QByteArray("ustar").leftJustified(1024, '\0')},
    };
    for (const Case &c : cases) {
        QTemporaryDir tmp;
        QFile file(tmp.filePath(u"update.zip"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes, so the unpacker finds the complete file when it
        // opens it by name.
        file.close();
        QDir().mkpath(tmp.filePath(u"dest"_s));
        EXPECT_FALSE(ArchiveUnpacker::unpack(file.fileName(), tmp.filePath(u"dest"_s)).ok) << c.name;
    }
}

// Damaged archives, seeded so that a failure replays: whatever the bytes,
// the unpacker writes nothing outside its folder, and what it does write
// keeps its promises (links lead inside, no mode beyond 0755).
TEST(ArchiveUnpacker, DamagedArchivesNeverReachOutside)
{
    ZipArchive zip;
    addBundle(zip);
    // A link with ".." in it that still leads inside, so a few changed bytes can turn it into one
    // that climbs out.
    zip.addSymlink(u"Orvane.app/Contents/up"_s, u"../Contents/MacOS"_s);
    zip.addFile(u"Orvane.app/Contents/Resources.txt"_s, QByteArray("resource ").repeated(40), 0750);
    const QByteArray original = zip.bytes();
    ASSERT_FALSE(original.isEmpty());

    QRandomGenerator random(20261217);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = original;
        // Gives 1 to 8 changes. A position can come up twice and a new byte can equal the old one,
        // so a round may leave the archive usable; that is why success is not counted as a failure
        // below.
        const int changes = 1 + int(random.bounded(8));
        for (int i = 0; i < changes; ++i) {
            const qsizetype at = qsizetype(random.bounded(quint32(damaged.size())));
            // Often a "/" or ".": the bytes that turn a name into a path.
            const quint32 pick = random.bounded(4u);
            damaged[at] = pick == 0 ? '/' : pick == 1 ? '.' : char(random.bounded(256u));
        }
        QTemporaryDir tmp;
        QFile file(tmp.filePath(u"update.zip"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        const QString dest = tmp.filePath(u"dest"_s);
        QDir().mkpath(dest);
        const ArchiveUnpacker::Outcome outcome = ArchiveUnpacker::unpack(file.fileName(), dest);

        const QStringList beside =
            QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Entries come sorted by name, so the lists compare in order. The exact match also means
        // that dest itself has to be there still after a refusal.
        ASSERT_EQ(beside, (QStringList{u"dest"_s, u"update.zip"_s})) << "round " << round;
        if (!outcome.ok) {
            EXPECT_TRUE(entriesOf(dest).isEmpty()) << "round " << round << ": a refused archive left files";
            continue;
        }
        const auto entries = FileTree::list(dest);
        ASSERT_TRUE(entries) << "round " << round;
        for (const FileTree::Entry &entry : *entries) {
            const QString path = FileTree::below(dest, entry.path);
            if (entry.kind == FileTree::Entry::Kind::symlink) {
                EXPECT_TRUE(FileTree::resolvesInside(dest, entry.path))
                    << "round " << round << ": " << entry.path.toStdString();
                // Links skip the mode check: Linux reports 0777 for a link itself, which has bits
                // beyond 0755 whatever the archive says.
                continue;
            }
            struct stat st;
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            // Leaves only the bits outside 0755: a mode of 0750 gives 0, while 04777 would give
            // 04022.
            EXPECT_EQ(st.st_mode & 07777 & ~0755u, 0u) << "round " << round << ": " << entry.path.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(u"/tmp/orvane-escaped"_s));
}
