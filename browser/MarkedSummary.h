#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class BrowserItem;
class DirectoryItem;
class ICnrCtl;

// What the marks of the browser's tree take in: the directories marked whole, each one below a
// marked directory too, the files of every kind marked (links, pipes, devices and sockets count as
// files), and the total size of those files as the catalogue gives it (unknown sizes count 0). Below a marked directory
// everything the catalogue holds counts, whether or not it has records yet.
struct MarkedSummary
{
    std::size_t directories = 0;
    std::size_t files = 0;
    std::uint64_t bytes = 0;

    bool empty() const { return directories == 0 && files == 0; }
    bool operator==(const MarkedSummary &) const = default;
};

// Adds a marked file's record to `summary`, and a marked directory's with everything below it,
// whose counts and size come from the catalogue at once.
void addMarkedFile(MarkedSummary &summary, const BrowserItem &file);
void addMarkedDirectory(MarkedSummary &summary, const DirectoryItem &directory);

// Adds up the marks of `container`'s records. A marked directory takes its counts and size from
// the catalogue at once; only partly marked directories have their records walked. Reads the
// catalogue: call it where no load is rewriting it.
MarkedSummary summarizeMarks(const ICnrCtl &container);

// "3 directories, 1,204 files, 1.2 GB" ("1 directory, 1 file, 10 B"); "Nothing marked".
QString markedSummaryText(const MarkedSummary &summary);
