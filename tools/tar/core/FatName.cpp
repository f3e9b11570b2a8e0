/*
 * Rewrites archive paths into names that FAT accepts, one component at a time, and folds such
 * paths into keys for comparison. Slashes are copied as they are, so leading and doubled ones
 * survive.
 */
#include "tools/tar/core/FatName.h"

#include "catalogue/NameOrder.h"

#include <string_view>

namespace {

bool unsafeOnFat(unsigned char c)
{
    return c < 0x20 || c == 0x7F || std::string_view("\"*:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos;
}

void appendFatComponent(std::string &out, std::string_view component)
{
    if (component.empty() || component == ".") {
        out += component;
        return;
    }
    const std::size_t start = out.size();
    for (char c : component)
        out.push_back(unsafeOnFat(static_cast<unsigned char>(c)) ? '_' : c);
    // Stopping at start keeps the trimming inside this component, away from the "/" before it.
    // "a:b. " becomes "a_b", while ".." loses everything and becomes "_".
    while (out.size() > start && (out.back() == '.' || out.back() == ' '))
        out.pop_back();
    if (out.size() == start)
        out.push_back('_');
}

} // namespace

std::string fatSafePath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        appendFatComponent(
            out, path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return out;
        out.push_back('/');
        start = slash + 1;
    }
}

std::string fatMeetingKey(std::string_view fatPath)
{
    std::string key(fatPath);
    for (char &c : key)
        c = toAsciiUpper(c);
    return key;
}
