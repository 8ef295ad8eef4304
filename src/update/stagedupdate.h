#pragma once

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
};
