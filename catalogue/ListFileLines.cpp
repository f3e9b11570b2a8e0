/*
 * Writes names as lines of a list file and turns such lines back into names and catalogue entries.
 * nameOfListLine undoes what appendListName and endLine add, and entryOfListedName looks the name
 * up without its outer slashes.
 */
#include "catalogue/ListFileLines.h"

#include "catalogue/Catalogue.h"
#include "catalogue/NameEscape.h"

namespace {

void appendListName(std::string &out, std::string_view name)
{
    for (const char c : name) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void endLine(std::string &out)
{
    out += "\r\n";
}

} // namespace

void appendFileLine(std::string &out, std::string_view directoryPath, std::string_view name)
{
    appendListName(out, directoryPath);
    appendListName(out, name);
    endLine(out);
}

void appendDirectoryLine(std::string &out, std::string_view directoryPath)
{
    const std::size_t end = directoryPath.find_last_not_of('/');
    // "a/b/" is written as "a/b"; a path of slashes alone gives an empty line.
    appendListName(out, end == std::string_view::npos ? std::string_view() : directoryPath.substr(0, end + 1));
    endLine(out);
}

std::string nameOfListLine(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Decoding works on a copy, so that the line can be returned unchanged if it fails.
    std::string decoded = line;
    if (unquoteName(decoded))
        return decoded;
    return line;
}

std::string_view listedName(std::string_view name)
{
    const std::size_t first = name.find_first_not_of('/');
    if (first == std::string_view::npos)
        return {};
    // In "//a/b/" the first other byte is at 2 and the last at 4, which gives the 3 bytes "a/b".
    return name.substr(first, name.find_last_not_of('/') - first + 1);
}

std::optional<CatalogueEntry> entryOfListedName(std::string_view name)
{
    const std::string_view key = listedName(name);
    if (key.empty())
        return std::nullopt;
    if (std::optional<CatalogueEntry> file = findEntry(key))
        return file;
    // The slash at the end asks for the directory, once no file has the name.
    return findEntry(std::string(key) + '/');
}
