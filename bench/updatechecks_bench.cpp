// The checks of a downloaded build, on a bundle the size of a release build
// (a 64 MiB program of real machine code, a few small files and links) in a
// compressed ZIP archive, as builds are published: the archive's digest, its
// unpacking, and the seal. They run off the main thread while the window
// stays live, and once more at install time on the main thread at quit.
// Goal: each under half a second, so that a quit with an update waiting
// does not hang visibly.

#include "update/archiveunpacker.h"
#include "update/bundleseal.h"
#include "update/filetree.h"
#include "update/updateservice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype programBytes = 64 * 1024 * 1024;

void write(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

// A program that compresses as a real build does: the machine code and
// data of the libraries this process runs (Qt, ICU, the C++ library and
// this benchmark), one after the other, repeated up to the size.
QByteArray program()
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("the process's mappings cannot be read");
    QStringList files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash).trimmed());
        if (!files.contains(path) && (path.contains(u".so"_s) || path.endsWith(u"_bench"_s)))
            files.append(path);
    }
    QByteArray code;
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            code += file.readAll();
    }
    if (code.isEmpty())
        qFatal("no library could be read");
    QByteArray bytes;
    bytes.reserve(programBytes);
    while (bytes.size() < programBytes)
        bytes += code.left(programBytes - bytes.size());
    return bytes;
}

// A sealed bundle and its archive (entries compressed, as builds are
// published), made once for all benchmarks.
struct Build
{
    Build()
    {
        bundle = dir.filePath(u"Orvane.app"_s);
        write(bundle + u"/Contents/MacOS/Orvane"_s, program(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        write(bundle + u"/Contents/Info.plist"_s, "<plist version=\"1.0\"><dict/></plist>");
        for (int i = 0; i < 40; ++i)
            write(bundle + u"/Contents/Resources/part%1.bin"_s.arg(i), QByteArray(16384, char('a' + i % 26)));
        ::symlink("Resources/part0.bin", QFile::encodeName(bundle + u"/Contents/current.bin"_s).constData());
        BundleSeal::seal(bundle);
        archive = dir.filePath(u"update.zip"_s);
        zip();
    }

    void zip()
    {
        ::archive *writer = archive_write_new();
        archive_write_set_format_zip(writer);
        archive_write_set_options(writer, "zip:compression=deflate");
        archive_write_open_filename(writer, QFile::encodeName(archive).constData());
        const QList<FileTree::Entry> items = FileTree::list(bundle).value_or(QList<FileTree::Entry>{});
        for (const FileTree::Entry &item : items) {
            archive_entry *entry = archive_entry_new();
            archive_entry_set_pathname_utf8(entry, (u"Orvane.app/"_s + item.path).toUtf8().constData());
            QByteArray data;
            if (item.kind == FileTree::Entry::Kind::directory) {
                archive_entry_set_filetype(entry, AE_IFDIR);
                archive_entry_set_perm(entry, 0755);
            } else if (item.kind == FileTree::Entry::Kind::symlink) {
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_perm(entry, 0777);
                archive_entry_set_symlink_utf8(entry, item.target.toUtf8().constData());
            } else {
                QFile file(QDir(bundle).filePath(item.path));
                file.open(QIODevice::ReadOnly);
                data = file.readAll();
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_perm(entry, item.executable ? 0755 : 0644);
                archive_entry_set_size(entry, data.size());
            }
            archive_write_header(writer, entry);
            if (!data.isEmpty())
                archive_write_data(writer, data.constData(), size_t(data.size()));
            archive_entry_free(entry);
        }
        archive_write_close(writer);
        archive_write_free(writer);
    }

    QTemporaryDir dir;
    QString bundle;
    QString archive;
};

Build &build()
{
    static Build made;
    return made;
}

void BM_ArchiveDigest(benchmark::State &state)
{
    const QString archive = build().archive;
    for (auto _ : state)
        benchmark::DoNotOptimize(UpdateService::sha256(archive));
    state.SetBytesProcessed(state.iterations() * QFileInfo(archive).size());
}
BENCHMARK(BM_ArchiveDigest)->Unit(benchmark::kMillisecond);

void BM_Unpack(benchmark::State &state)
{
    const QString archive = build().archive;
    QTemporaryDir target;
    int round = 0;
    for (auto _ : state) {
        const QString destination = target.filePath(QString::number(round++));
        QDir().mkpath(destination);
        if (!ArchiveUnpacker::unpack(archive, destination).ok)
            state.SkipWithError("the archive did not unpack");
        state.PauseTiming();
        FileTree::remove(destination);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * programBytes);
    state.counters["archive_bytes"] = double(QFileInfo(archive).size());
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

void BM_SealVerify(benchmark::State &state)
{
    const QString bundle = build().bundle;
    for (auto _ : state)
        if (!BundleSeal::verify(bundle).ok)
            state.SkipWithError("the seal does not hold");
    state.SetBytesProcessed(state.iterations() * programBytes);
}
BENCHMARK(BM_SealVerify)->Unit(benchmark::kMillisecond);

} // namespace
