#pragma once

#include "tools/tar/ArchiveReader.h"
#include "tools/tar/MemberHandler.h"
#include "tools/tar/Reporter.h"
#include "tools/tar/core/CommandLine.h"
#include "tools/tar/core/NameList.h"

#include <cstdint>

// Walks the members of an archive: prepares each one's names (leading "/" removed, FAT-safe when
// asked), picks those that the name list selects, refuses names that climb out with "..", and hands
// the rest to the handler.
class MemberRun
{
public:
    // names may be null: then every member is selected.
    MemberRun(const TarOptions &options, NameList *names, MemberHandler &handler, Reporter &reporter);

    // Reads the archive from its start to its end, or to a fatal error.
    void readAll(ArchiveReader &reader);

    // Reads the one member whose first header starts the reader's input, which lies at the byte
    // offset `start` of the archive. False when that fails.
    bool readOne(ArchiveReader &reader, std::int64_t start);

private:
    enum class Step { next, stop };

    struct Damage
    {
        bool skipping = false;    // within a stretch of damaged headers
        la_int64_t position = -1; // where the reader stood at the last damaged header
    };

    // Tells of a header that libarchive read with a warning; the run then ends with at least 1.
    void reportWarning(ArchiveReader &reader, archive_entry *entry);
    // Handles a damaged header; false when the reader makes no progress past it.
    bool skipDamagedHeader(ArchiveReader &reader, Damage &damage);

    // Tells what GNU tar says of the member's headers; the run then ends with at least 1.
    void reportNotices(ArchiveReader &reader, archive_entry *entry);

    Step process(ArchiveReader &reader, archive_entry *entry, std::int64_t start);
    // Fills `member` with the entry's names; false when it has none to work with.
    bool prepare(archive_entry *entry);
    bool refused(const Member &member, bool hardLink);

    const TarOptions &options;
    NameList *names;
    MemberHandler &handler;
    Reporter &reporter;
    Member member; // the one being processed, reused, so that its strings keep their capacity
    bool toldLeadingSlash = false;
    bool toldLinkLeadingSlash = false;
};
