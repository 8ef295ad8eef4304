#pragma once

#include "foundation/record.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// A downloaded build that passed every check and waits to be installed.
// Stored as "staged.json" in the update support folder.
struct StagedUpdate
{
    qint64 build = 0;
    QString version;
    std::optional<QString> notes;
    // The unpacked application bundle in the support folder.
    QString appPath;

    friend bool operator==(const StagedUpdate &, const StagedUpdate &) = default;

    static constexpr const char *typeName = "StagedUpdate";
    static constexpr auto fields()
    {
        return std::make_tuple(
            Record::field("build", &StagedUpdate::build), Record::field("version", &StagedUpdate::version),
            Record::field("notes", &StagedUpdate::notes), Record::field("appPath", &StagedUpdate::appPath));
    }

    // "staged.json" in the support folder.
    static QString filePath(const QString &supportDirectory);

    // The staged update recorded in the support folder. A file that is
    // missing, unreadable or lacks a required key is no staged update; so is
    // one whose appPath is not the bundle a download of its build unpacked
    // there (<support>/<build>/app/<name>.app): the folder is the user's to
    // write, and only a bundle this program unpacked may be installed.
    static std::optional<StagedUpdate> read(const QString &supportDirectory);

    // Writes "staged.json" (the support folder made first) so that a reader
    // sees the old file or the new one. Throws UpdateError::download("could
    // not record the download").
    void save(const QString &supportDirectory) const;

    // Whether appPath is <support>/<build>/app/<name>.app for this build.
    bool liesWhereStagingPutsIt(const QString &supportDirectory) const;
};
