#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File names as the file system holds them, and the careful reading of a file
// named by someone else.
//
// A Linux file name is a string of bytes, not always valid UTF-8. Qt decodes
// such bytes to U+FFFD and cannot get the name back; decodeName() keeps every
// byte that is no part of a UTF-8 character as one unpaired surrogate
// (U+DC80 to U+DCFF), which encodeName() turns back into that byte. Names
// that are valid UTF-8 read and write exactly as QFile's own do.
namespace LocalFile {

QString decodeName(const QByteArray &native);
QByteArray encodeName(const QString &name);

// The whole of a regular file of at most maxSize bytes. Nothing for anything
// else: a missing or unreadable file, a folder, a pipe, a device, or a file
// larger than maxSize. Never blocks on a pipe nor reads without end.
std::optional<QByteArray> readRegular(const QString &path, qint64 maxSize);

} // namespace LocalFile
