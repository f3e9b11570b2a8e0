/*
 * Checks SortedNameSet against a std::map fed with the same names, then an empty, a moved-from and
 * a cleared set. randomNames draws the names, arrange puts them in one of four orders, and the
 * parameterised test inserts them one by one into both containers, comparing each insertion's
 * result, then the whole walk, then lookups. The reference orders by folded and std::string's own
 * comparison, so it does not lean on compareNames, which only arranges the input.
 */
#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The set of plain names that the template is tested on; the catalogue's sets differ only in their
// elements.
struct PlainName
{
    static std::string_view key(const std::string &name) noexcept { return name; }
};
using NameSet = SortedNameSet<std::string, PlainName>;

enum class Arrival { ascending, descending, shuffled, mostlyAscending };

void PrintTo(Arrival arrival, std::ostream *out)
{
    // Indexed by the enumerator's value, so the labels must stay in the order of Arrival, one for
    // each.
    static const char *const labels[] = {"ascending", "descending", "shuffled", "mostlyAscending"};
    *out << labels[static_cast<int>(arrival)];
}

std::string folded(const std::string &name)
{
    std::string key = name;
    for (char &c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

// Names over a small alphabet with both cases, so that many of them collide under compareNames.
std::vector<std::string> randomNames(std::mt19937 &random, std::size_t count)
{
    // In ASCII, _ and [ lie between Z and a, so they sort after the letters only when folding goes
    // to upper case; 0x80 shows whether bytes compare as unsigned.
    static const char alphabet[] = "aAbB_[z\x80";
    std::uniform_int_distribution<std::size_t> length(0, 5);
    // Both bounds are inclusive: sizeof is 9 with the terminating null, so the highest index is 7,
    // the 0x80.
    std::uniform_int_distribution<std::size_t> letter(0, sizeof alphabet - 2);
    std::vector<std::string> names(count);
    for (std::string &name : names) {
        for (std::size_t i = length(random); i > 0; --i)
            name += alphabet[letter(random)];
    }
    return names;
}

void arrange(std::vector<std::string> &names, Arrival arrival, std::mt19937 &random)
{
    const auto byName = [](const std::string &a, const std::string &b) { return compareNames(a, b) < 0; };
    switch (arrival) {
    case Arrival::ascending:
        std::stable_sort(names.begin(), names.end(), byName);
        break;
    case Arrival::descending:
        std::stable_sort(names.begin(), names.end(), byName);
        std::reverse(names.begin(), names.end());
        break;
    case Arrival::shuffled:
        std::shuffle(names.begin(), names.end(), random);
        break;
    case Arrival::mostlyAscending:
        std::stable_sort(names.begin(), names.end(), byName);
        // Swaps each seventh name with another: of 30,000 names, number 7 trades places with 55433
        // % 30000 = 25433. The condition adds to i because size() - 1 would wrap on an empty
        // vector.
        for (std::size_t i = 0; i + 1 < names.size(); i += 7)
            std::swap(names[i], names[(i * 7919) % names.size()]);
        break;
    }
}

class SortedNameSetTest : public testing::TestWithParam<Arrival>
{};

// The set must agree with a reference set in the same order: case-folded first, then the bytes, so
// that names differing only in case are two elements, each inserted once.
TEST_P(SortedNameSetTest, AgreesWithAReferenceSet)
{
    // The fixed seed gives each arrival order the same names.
    std::mt19937 random(4711);
    std::vector<std::string> names = randomNames(random, 30'000);
    arrange(names, GetParam(), random);

    NameSet set;
    std::map<std::pair<std::string, std::string>, std::string> reference;
    for (const std::string &name : names) {
        // ab and AB get the keys (AB, ab) and (AB, AB), so both are kept, AB first; for a repeated
        // name emplace returns false.
        const bool isNew = reference.emplace(std::pair(folded(name), name), name).second;
        const auto [element, inserted] = set.insert(name);
        ASSERT_EQ(inserted, isNew) << name;
        ASSERT_EQ(element, name);
    }

    ASSERT_EQ(set.size(), reference.size());
    std::vector<std::string> expected;
    for (const auto &entry : reference)
        expected.push_back(entry.second);
    EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), expected);
    EXPECT_EQ(set.front(), expected.front());
    for (const std::string &name : names) {
        const std::string *found = set.find(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(*found, name);
        // The folded spelling counts only if it was itself inserted: aB alone must not make AB
        // found.
        if (folded(name) != name) {
            EXPECT_EQ(set.contains(folded(name)), reference.contains(std::pair(folded(name), folded(name))));
        }
    }
    EXPECT_FALSE(set.contains("never inserted"));
}

INSTANTIATE_TEST_SUITE_P(Arrivals, SortedNameSetTest,
                         testing::Values(Arrival::ascending, Arrival::descending, Arrival::shuffled,
                                         Arrival::mostlyAscending));

TEST(SortedNameSet, EmptySetHasNothingToWalkOrFind)
{
    const NameSet set;
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_EQ(set.find(""), nullptr);
}

TEST(SortedNameSet, MovedFromSetIsEmptyAndUsable)
{
    NameSet set;
    set.insert("a");
    set.insert("b");
    NameSet moved = std::move(set);
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_TRUE(set.empty()); // NOLINT(bugprone-use-after-move): the state after a move is defined
    EXPECT_EQ(set.begin(), set.end());
    set.insert("c");
    EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), std::vector<std::string>{"c"});

    // The target still holds a and b, which the assignment must replace, not merge with c.
    moved = std::move(set);
    EXPECT_EQ(std::vector<std::string>(moved.begin(), moved.end()), std::vector<std::string>{"c"});
    EXPECT_TRUE(set.empty()); // NOLINT(bugprone-use-after-move)
}

TEST(SortedNameSet, ClearEmptiesTheSet)
{
    NameSet set;
    // Counting up is not name order: 10 arrives after 9 but sorts before it.
    for (int i = 0; i < 1000; ++i)
        set.insert(std::to_string(i));
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.begin(), set.end());
    set.insert("x");
    EXPECT_EQ(set.size(), 1u);
}

} // namespace
