#pragma once

#include "foundation/record.h"

#include <QString>

#include <optional>

// The signed update list: which build is offered for this platform. Keys the
// program does not know (a publishing time, entries for other platforms,
// extra keys inside an entry) are ignored.
struct UpdateManifest
{
    struct Entry
    {
        qint64 build = 0;
        QString version;
        // The archive's address, absolute or relative to the list's own.
        QString url;
        // SHA-256 of the archive as 64 hexadecimal digits, either case.
        QString sha256;
        qint64 size = 0;
        // Lowest system version that may run the build ("12", "14.0").
        std::optional<QString> minOS;
        std::optional<QString> notes;

        static constexpr const char *typeName = "UpdateManifest.Entry";
        static constexpr auto fields()
        {
            return std::make_tuple(Record::field("build", &Entry::build), Record::field("version", &Entry::version),
                                   Record::field("url", &Entry::url), Record::field("sha256", &Entry::sha256),
                                   Record::field("size", &Entry::size), Record::field("minOS", &Entry::minOS),
                                   Record::field("notes", &Entry::notes));
        }
    };

    // The list format; only 1 is understood.
    qint64 schema = 0;
    // The build offered to desktop copies; the list's key stays "mac".
    std::optional<Entry> mac;

    static constexpr const char *typeName = "UpdateManifest";
    static constexpr auto fields()
    {
        return std::make_tuple(Record::field("schema", &UpdateManifest::schema),
                               Record::field("mac", &UpdateManifest::mac));
    }
};
