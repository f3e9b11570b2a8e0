#pragma once

#include "tools/tar/MemberAttributes.h"
#include "tools/tar/MemberHandler.h"
#include "tools/tar/OrderedWorker.h"
#include "tools/tar/Reporter.h"
#include "tools/tar/TargetTree.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Extracts members below the current directory. A regular file is written into a file without a
// name (or, where the file system has none, under a temporary name beside its target) and linked or
// renamed into place once complete; a symbolic link, hard link or special file is made in one step,
// under its own name where that is free and otherwise under a temporary name that is renamed over
// what is there. So a stopped or failed run never leaves a half-made file where a complete one was.
// Directories get their permissions and times after everything inside them.
//
// A complete file without a name gets its attributes, is linked into place and closed on a worker
// thread while the next member is read and written; every other change to the target tree, and
// every change of the kept directories, first waits until the worker is done (doing what it has not
// started yet itself), so that the changes come in archive order. While files go into one
// directory, the worker also makes the unnamed file for the next one there ahead of time.
//
// With FAT-safe names two members can come to the same name ("a?b" and "a*b" both as "a_b", and
// "Budget.ods" and "budget.ods", which FAT takes as one): the first keeps it, and the later one is
// reported and not extracted, so that nothing this run extracted is lost to another member. A later
// member of the same name still replaces the earlier.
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
        NewEntry made;
    };

    // The member that first took each FAT-safe path in this run, the path as it took it, and whether
    // it is a directory.
    struct FatClaim
    {
        std::string memberName;
        std::string path;
        bool directory = false;
    };

    // False, reported, when the path is another member's FAT-safe name in this run.
    bool claimFatName(const Member &member, const std::vector<std::string> &components, bool directory);
    // The member whose FAT-safe name a hard link's target path is, when that is another than its target.
    const FatClaim *otherFatClaim(const Member &member) const;

    bool openOutput(const Member &member, const Target &target, const MemberAttributes &attributes, Output &output);
    void discardOutput(const Target &target, Output &output);
    // Writes the member's data; 0, an errno value, or -1 when the archive could not be read.
    int writeData(archive *archive, archive_entry *entry, int fd);
    // Closes the complete file with a temporary name and puts it in place; reports and removes it on failure.
    bool placeNamedOutput(const Member &member, const Target &target, Output &output);
    // Has the worker link the complete unnamed file into place and close it.
    void queueUnnamedOutput(const Member &member, const Target &target, Output &output,
                            const MemberAttributes &attributes);
    // On the worker, after placing a file: makes an unnamed file ahead in its directory for the next
    // file there, while files are still being queued there and none is made there yet.
    void makeSpare(int directoryFd, std::uint64_t directory, mode_t mode);
    // Takes the unnamed file made ahead when it lies in the member's directory.
    bool takeSpare(Output &output);
    // Waits until the worker has done everything queued.
    void drainPlacements();
    // Waits for the worker unless the member is a file that it may place after those queued.
    void waitForPlacements(const std::vector<std::string> &components, bool regularFile);

    // A file without a name in the directory, or an invalid descriptor where there can be none.
    UniqueFd openUnnamedFile(int directory, mode_t mode);
    static std::string descriptorPath(int fd);
    // Gives the unnamed file the name; false with errno set when that fails.
    bool linkUnnamedFile(int fd, int directory, const char *name);
    // Gives the complete unnamed file the member's name, replacing what is there; empty or what failed.
    std::string placeUnnamedFile(int fd, const Target &target);
    Outcome extractFile(archive *archive, archive_entry *entry, const Member &member, const Target &target);
    void extractDirectory(archive_entry *entry, const Member &member, const std::vector<std::string> &components,
                          const Target &target);
    void extractSymbolicLink(archive_entry *entry, const Member &member, const Target &target);
    void extractHardLink(const Member &member, const Target &target);
    void extractSpecial(archive_entry *entry, const Member &member, const Target &target);

    // Makes a temporary entry with `make(name)`, retrying with the next name while one is taken.
    template <typename Make>
    bool makeTemporary(std::string &name, Make make);
    // Renames the finished temporary entry over the target; removes it on failure. Empty or what failed.
    std::string replaceWithTemporary(const Target &target, const std::string &temporary);
    // The same, reporting the failure.
    bool placeTemporary(const Member &member, const Target &target, const std::string &temporary);
    bool makeDirectory(const Member &member, const Target &target);

    void reportProblem(const Member &member, const std::string &problem);
    // Whether what is already at the target stays, as --skip-old-files or --keep-newer-files tell,
    // and the member is skipped; says so as GNU tar does.
    bool keepsWhatIsThere(archive_entry *entry, const Member &member, const Target &target);

    Reporter &reporter;
    AttributePolicy policy;
    TargetTree tree;
    std::map<std::vector<std::string>, MemberAttributes> directories; // attributes to set at the end
    bool fatNames;
    bool verbose;
    ExistingFilePolicy existingFiles;
    std::unordered_map<std::string, FatClaim> fatClaims; // by fatMeetingKey of the components joined with "/"
    long processId;
    unsigned long temporaryCount = 0;
    bool unnamedFiles = true; // O_TMPFILE files can be linked into place through /proc
    bool unnamedFilesChecked = false;
    bool linksByDescriptor = true;         // linkat(AT_EMPTY_PATH) is allowed (it takes CAP_DAC_READ_SEARCH)
    std::vector<std::string> queuedParent; // the directory of the files queued on the worker
    bool placementsQueued = false;
    // An unnamed file that the worker made ahead for the next file in the directory that it places
    // files in, the mode it was made with, and the tree's serial of that directory.
    struct Spare
    {
        UniqueFd file;
        mode_t mode = 0;
        std::uint64_t directory = 0;
    };
    std::mutex spareMutex;
    Spare spare;                               // guarded by spareMutex
    std::atomic<std::uint64_t> spareWanted{0}; // the directory where files are being queued, or 0
    OrderedWorker placer;                      // last: it is stopped, with all its work done, before the rest goes
};
