#pragma once

#include "tools/tar/MemberHandler.h"
#include "tools/tar/Reporter.h"
#include "tools/tar/core/CatalogueWriter.h"

// Writes a catalogue line for each member, in the plain or the block-numbered layout.
class Lister : public MemberHandler
{
public:
    Lister(bool blockNumbers, Reporter &reporter);

    Outcome handle(archive *archive, archive_entry *entry, const Member &member) override;

private:
    bool blockNumbers;
    Reporter &reporter;
    CatalogueWriter writer;
    ListedMember listed; // reused, so that its strings keep their capacity
};

// The first character of a member's mode word, as GNU tar shows it.
char memberType(archive_entry *entry);
