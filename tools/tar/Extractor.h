#pragma once

#include "tools/tar/MemberAttributes.h"
#include "tools/tar/MemberHandler.h"
#include "tools/tar/Reporter.h"
#include "tools/tar/TargetTree.h"

#include <map>
#include <string>
#include <vector>

// Extracts members below the current directory. Every member that is not a directory is made under
// a temporary name beside its target and renamed into place once complete, so that a stopped or
// failed run never leaves a half-made file where a complete one was. Directories get their
// permissions and times after everything inside them has been written.
class Extractor : public MemberHandler {
public:
    Extractor(const TarOptions &options, Reporter &reporter);

    // False when the current directory cannot be opened.
    bool ready() const { return tree.valid(); }

    Outcome handle(archive *archive, archive_entry *entry, const Member &member) override;
    void finish() override;

private:
    struct Target {
        int directory = -1;     // holds the member; owned by the tree
        std::string base;       // the member's name in it
    };

    Outcome extractFile(archive *archive, archive_entry *entry, const Member &member, const Target &target);
    void extractDirectory(archive_entry *entry, const Member &member, const std::vector<std::string> &components,
                          const Target &target);
    void extractSymbolicLink(archive_entry *entry, const Member &member, const Target &target);
    void extractHardLink(const Member &member, const Target &target);
    void extractSpecial(archive_entry *entry, const Member &member, const Target &target);

    // Makes a temporary entry with `make(name)`, retrying with the next name while one is taken.
    template <typename Make> bool makeTemporary(std::string &name, Make make);
    // Renames the finished temporary entry over the target; reports and removes it on failure.
    bool placeTemporary(const Member &member, const Target &target, const std::string &temporary);
    bool makeDirectory(const Member &member, const Target &target);

    void reportProblem(const Member &member, const std::string &problem);

    Reporter &reporter;
    AttributePolicy policy;
    TargetTree tree;
    std::map<std::vector<std::string>, MemberAttributes> directories; // attributes to set at the end
    unsigned long temporaryCount = 0;
};
