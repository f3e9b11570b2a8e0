/*
 * Splits and trims slash-separated names in memory; the ".." test and the component list share one
 * walk over the name.
 */
#include "tools/tar/core/MemberPath.h"

namespace {

template <typename Visit>
void forEachComponent(std::string_view name, Visit visit)
{
    std::size_t start = 0;
    // With <=, a name ending in "/" still yields its last, empty component: "a/" visits "a" and
    // "". The step past the end then makes start size + 1, which ends the loop.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos)
            slash = name.size();
        visit(name.substr(start, slash - start));
        start = slash + 1;
    }
}

} // namespace

bool stripLeadingSlashes(std::string &name)
{
    const std::size_t count = name.find_first_not_of('/');
    // A name of slashes alone is erased whole: "//" becomes empty.
    const std::size_t removed = count == std::string::npos ? name.size() : count;
    name.erase(0, removed);
    return removed > 0;
}

bool hasDotDotComponent(std::string_view name)
{
    bool found = false;
    forEachComponent(name, [&](std::string_view component) { found = found || component == ".."; });
    return found;
}

std::vector<std::string> pathComponents(std::string_view name)
{
    std::vector<std::string> components;
    forEachComponent(name, [&](std::string_view component) {
        if (!component.empty() && component != ".")
            components.emplace_back(component);
    });
    return components;
}
