#pragma once

#include "tools/tar/MemberAttributes.h"
#include "tools/tar/MemberHandler.h"
#include "tools/tar/Reporter.h"
#include "tools/tar/TargetTree.h"

#include <map>
#include <string>
#include <vector>

// Extracts members below the current directory. A regular file is written into a file without a
// name (or, where the file system has none, under a temporary name beside its target) and linked or
// renamed into place once complete; other members that are not directories are made under a
// temporary name and renamed. So a stopped or failed run never leaves a half-made file where a
// complete one was. Directories get their permissions and times after everything inside them.
class Extractor : public MemberHandler
{
public:
    Extractor(const TarOptions &options, Reporter &reporter);

    // False when the current directory cannot be opened.
    bool ready() const { return tree.valid(); }

    Outcome handle(archive *archive, archive_entry *entry, const Member &member) override;
    void finish() override;

private:
    struct Target
    {
        int directory = -1; // holds the member; owned by the tree
        std::string base;   // the member's name in it
    };

    // The file that a regular member's data goes into, until it is complete.
    struct Output
    {
        UniqueFd file;
        std::string temporary; // its name, or empty while it has none
    };

    bool openOutput(const Member &member, const Target &target, Output &output);
    void discardOutput(const Target &target, Output &output);
    // Writes the member's data; 0, an errno value, or -1 when the archive could not be read.
    int writeData(archive *archive, archive_entry *entry, int fd);
    // Closes the complete file and puts it in place; reports and removes it on failure.
    bool placeOutput(const Member &member, const Target &target, Output &output);

    // A file without a name in the directory, or an invalid descriptor where there can be none.
    UniqueFd openUnnamedFile(int directory);
    static std::string descriptorPath(int fd);
    // Gives the complete unnamed file the member's name, replacing what is there.
    bool placeUnnamedFile(int fd, const Member &member, const Target &target);
    Outcome extractFile(archive *archive, archive_entry *entry, const Member &member, const Target &target);
    void extractDirectory(archive_entry *entry, const Member &member, const std::vector<std::string> &components,
                          const Target &target);
    void extractSymbolicLink(archive_entry *entry, const Member &member, const Target &target);
    void extractHardLink(const Member &member, const Target &target);
    void extractSpecial(archive_entry *entry, const Member &member, const Target &target);

    // Makes a temporary entry with `make(name)`, retrying with the next name while one is taken.
    template <typename Make>
    bool makeTemporary(std::string &name, Make make);
    // Renames the finished temporary entry over the target; reports and removes it on failure.
    bool placeTemporary(const Member &member, const Target &target, const std::string &temporary);
    bool makeDirectory(const Member &member, const Target &target);

    void reportProblem(const Member &member, const std::string &problem);

    Reporter &reporter;
    AttributePolicy policy;
    TargetTree tree;
    std::map<std::vector<std::string>, MemberAttributes> directories; // attributes to set at the end
    long processId;
    unsigned long temporaryCount = 0;
    bool unnamedFiles = true; // O_TMPFILE files can be linked into place through /proc
    bool unnamedFilesChecked = false;
};
