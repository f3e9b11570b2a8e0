#pragma once

#include "catalogue/CompareDifference.h"
#include "platform/UiInbox.h"

#include <QObject>
#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The entries the last compare reported as different or missing, by their paths, with the
// archiver's words. The records of the browser look themselves up here whenever they are drawn,
// so a record made later by an expansion shows its difference too. The next load or job clears
// it.
//
// The output reader delivers differences from its own thread; they join the table through an
// inbox on the user-interface thread, where everything else happens.
class DifferenceTable : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        std::string path;
        QString words;
    };

    DifferenceTable();

    // Any thread.
    void deliver(std::vector<CompareDifference> found);
    // User-interface thread, as all that follows.
    void clear();
    bool empty() const { return entries.empty(); }
    // The words for `path` ("src/main.c", a directory without its "/"), or nullptr.
    const QString *wordsFor(std::string_view path) const;
    // Whether an entry below the directory `path` ("src/lib") is in the table.
    bool differsBelow(std::string_view path) const { return directoriesAbove.contains(path); }
    // In the order the archiver reported them.
    const std::vector<Entry> &all() const { return entries; }

signals:
    void changed();

private:
    void takeDelivered(std::vector<std::vector<CompareDifference>> &deliveries);
    void add(CompareDifference difference);

    std::vector<Entry> entries;
    // Transparent hashing, so that a lookup by string_view makes no string.
    struct PathHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };
    std::unordered_map<std::string, std::size_t, PathHash, std::equal_to<>> indexByPath;
    std::unordered_set<std::string, PathHash, std::equal_to<>> directoriesAbove;

    UiInbox<std::vector<CompareDifference>> delivered;
};

// The one table of the program.
DifferenceTable &compareDifferences();
