#pragma once

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The names that a run processes, from the list file after -T (one a line, with the catalogue's
// escapes) and from the command line. A member is selected when its name equals a listed name or lies
// below a directory that one names; names compare byte for byte, as the file system tells them
// apart ("Budget.ods" and "budget.ods" are two files). Leading and trailing "/" of listed names and
// of member names do not count.
class NameList
{
public:
    // Adds every line of a list file. Line ends may be LF or CR LF; empty lines are skipped.
    void read(std::istream &in);
    void add(std::string name);

    bool empty() const { return order.empty(); }

    // True when the member is selected; records which names selected it.
    bool select(std::string_view memberName);

    // True when the member would be selected, without recording anything.
    bool selects(std::string_view memberName) const;

    // The listed names that have selected nothing so far, in the order in which they were added.
    std::vector<std::string> unmatchedNames() const;

private:
    struct Entry
    {
        std::vector<std::string> spellings; // as listed, for the report of names never matched
        bool matched = false;
    };

    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    // Calls visit for the entry of the member's name and of each directory above it that is listed.
    template <typename Map, typename Visit>
    static void forEachMatch(Map &entries, std::string_view memberName, Visit visit);

    Entries entries;                // keyed by the name without its leading and trailing "/"
    std::vector<std::string> order; // those keys in the order first added
};
