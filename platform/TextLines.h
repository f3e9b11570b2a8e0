#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Lines of UTF-8 text in one buffer: the bytes of all lines one after another, and where each
// line ends. A million lines cost two allocations that grow, not a million.
class TextLines
{
public:
    void add(std::string_view line)
    {
        text.append(line);
        lineEnds.push_back(text.size());
    }

    std::size_t count() const { return lineEnds.size(); }
    bool empty() const { return lineEnds.empty(); }

    std::string_view line(std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : lineEnds[index - 1];
        return std::string_view(text).substr(begin, lineEnds[index] - begin);
    }

    void clear()
    {
        text.clear();
        lineEnds.clear();
    }

private:
    std::string text;
    std::vector<std::size_t> lineEnds;
};
