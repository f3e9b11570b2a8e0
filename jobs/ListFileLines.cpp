/*
 * Appends list file lines to the caller's buffer, passing every name through one escaping loop
 * before the CR LF goes on, so a raw carriage return or line feed there comes from endLine alone.
 */
#include "jobs/ListFileLines.h"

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
    // "a/b//" gives 2 and is written as "a/b"; an empty path or one of slashes alone gives npos
    // and leaves an empty line.
    const std::size_t end = directoryPath.find_last_not_of('/');
    appendListName(out, end == std::string_view::npos ? std::string_view() : directoryPath.substr(0, end + 1));
    endLine(out);
}
