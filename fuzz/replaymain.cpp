// fuzz_replay: runs one fuzz target over its seed corpus, once per file.
//
//     fuzz_replay <target> <file or folder>…
//
// A crash, a sanitizer report or a broken promise ends the program at the
// file that caused it (its name is printed first). A target without a
// single seed file fails too: an empty corpus would pass without testing.

#include "fuzztarget.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QMap<QString, Fuzz::Entry> &targets()
{
    static QMap<QString, Fuzz::Entry> all;
    return all;
}

QStringList filesUnder(const QString &path)
{
    if (QFileInfo(path).isFile())
        return {path};
    QStringList files;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

Fuzz::Registration::Registration(const char *name, Entry entry)
{
    targets().insert(QString::fromUtf8(name), entry);
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\ntargets:");
        for (const QString &name : targets().keys())
            std::fprintf(stderr, " %s", qPrintable(name));
        std::fprintf(stderr, "\n");
        return 2;
    }
    const auto target = targets().constFind(QString::fromLocal8Bit(argv[1]));
    if (target == targets().cend()) {
        std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
        return 2;
    }

    int runs = 0;
    for (int i = 2; i < argc; ++i) {
        for (const QString &path : filesUnder(QString::fromLocal8Bit(argv[i]))) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "fuzz_replay: cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            std::fprintf(stderr, "%s\n", qPrintable(path));
            // A copy of exactly the file's size, so that reading one byte
            // past the end is caught as it would be under libFuzzer.
            std::vector<uint8_t> input(bytes.cbegin(), bytes.cend());
            (*target)(input.data(), input.size());
            ++runs;
        }
    }
    if (runs == 0) {
        std::fprintf(stderr, "fuzz_replay: no seed file for %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d seed files replayed\n", argv[1], runs);
    return 0;
}
