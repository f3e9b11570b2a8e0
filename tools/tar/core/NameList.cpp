/*
 * Holds the listed names in a hash map for lookup, with a vector beside it for their order. Adding
 * fills both; selecting looks up the member's name and each directory above it, and marks the
 * entries found. The report of unmatched names therefore means something only after the members
 * have gone through select.
 */
#include "tools/tar/core/NameList.h"

#include "catalogue/ListFileLines.h"

void NameList::read(std::istream &in)
{
    std::string line;
    while (std::getline(in, line))
        add(nameOfListLine(std::move(line)));
}

void NameList::add(std::string name)
{
    std::string key(listedName(name));
    if (key.empty())
        return;
    auto [entry, added] = entries.try_emplace(key);
    if (added)
        order.push_back(std::move(key));
    // Names with the same key share one entry, so "a" and "a/" are both reported if nothing
    // matches.
    entry->second.spellings.push_back(std::move(name));
}

template <typename Map, typename Visit>
void NameList::forEachMatch(Map &entries, std::string_view memberName, Visit visit)
{
    const std::string_view name = listedName(memberName);
    if (name.empty())
        return;
    // For "a/b/c" this tries "a" and "a/b". Cutting only at slashes keeps a listed "a" from
    // matching "ab".
    for (std::size_t end = name.find('/'); end != std::string_view::npos; end = name.find('/', end + 1))
        if (const auto found = entries.find(name.substr(0, end)); found != entries.end())
            visit(found->second);
    if (const auto found = entries.find(name); found != entries.end())
        visit(found->second);
}

bool NameList::select(std::string_view memberName)
{
    bool selected = false;
    forEachMatch(entries, memberName, [&](Entry &entry) {
        // Marks each match, not just the first: member "a/b" settles both "a" and "a/b".
        entry.matched = true;
        selected = true;
    });
    return selected;
}

bool NameList::selects(std::string_view memberName) const
{
    bool selected = false;
    forEachMatch(entries, memberName, [&](const Entry &) { selected = true; });
    return selected;
}

std::vector<std::string> NameList::unmatchedNames() const
{
    std::vector<std::string> names;
    for (const std::string &key : order) {
        const Entry &entry = entries.at(key);
        if (!entry.matched)
            names.insert(names.end(), entry.spellings.begin(), entry.spellings.end());
    }
    return names;
}
