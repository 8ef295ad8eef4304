#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// ZIP archives written by libarchive, entry by entry, so that a test can put
// into one exactly what a hostile or broken archive would hold.
//
//     ZipArchive zip;
//     zip.addFile(u"Orvane.app/Contents/Info.plist"_s, plist);
//     zip.addSymlink(u"Orvane.app/escape"_s, u"../../etc"_s);
//     zip.writeTo(path);
class ZipArchive
{
public:
    void addDirectory(const QString &name, int mode = 0755);
    void addFile(const QString &name, const QByteArray &data, int mode = 0644);
    void addSymlink(const QString &name, const QString &target);
    // Every item below `folder`, named `prefix` + its path inside it (the
    // folder's own name goes in the prefix, as "Orvane.app/").
    bool addFolder(const QString &folder, const QString &prefix);

    // Deflated entries by default; stored ones write quicker for big trees.
    void setStored(bool stored)
    {
        m_stored = stored;
    }

    bool writeTo(const QString &path) const;
    QByteArray bytes() const;

private:
    struct Item
    {
        enum class Kind { directory, file, symlink } kind;
        QString name;
        QByteArray data; // file content, or the file to read it from
        bool dataIsPath = false;
        QString target;
        int mode = 0;
    };
    QList<Item> m_items;
    bool m_stored = false;
};
