#pragma once

#include "catalogue/NameOrder.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// An ordered set of elements with unique keys, ordered by compareNames. KeyOf::key(element) gives an
// element's key, which must not change while the element is in the set.
//
// The elements lie in sorted blocks of at most blockCapacity elements each, in a vector of blocks.
// Compared with a node-based tree this costs no allocation and no pointers per element, and a walk
// touches memory in order. An insertion moves at most one block's elements, plus the block handles
// when a block splits, so filling a set of any size stays fast. Keys arriving in ascending order, the
// common case when a listing is read, are appended to the last block, which then fills completely.
//
// As with std::vector, an insertion may move elements: references into the set stay valid only until
// the next insertion into the same set.
template <typename Element, typename KeyOf>
class SortedNameSet
{
    using Block = std::vector<Element>;

    template <bool isConst>
    class BasicIterator
    {
        using BlockPointer = std::conditional_t<isConst, const Block *, Block *>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<isConst, const Element *, Element *>;
        using reference = std::conditional_t<isConst, const Element &, Element &>;

        BasicIterator() = default;
        BasicIterator(BlockPointer block, std::size_t index) : block(block), index(index) {}

        reference operator*() const { return (*block)[index]; }
        pointer operator->() const { return &(*block)[index]; }

        BasicIterator &operator++()
        {
            if (++index == block->size()) {
                ++block;
                index = 0;
            }
            return *this;
        }

        BasicIterator operator++(int)
        {
            BasicIterator before = *this;
            ++*this;
            return before;
        }

        bool operator==(const BasicIterator &) const = default;

    private:
        BlockPointer block = nullptr;
        std::size_t index = 0;
    };

public:
    using value_type = Element;
    using iterator = BasicIterator<false>;
    using const_iterator = BasicIterator<true>;

    static constexpr std::size_t blockCapacity = 128;

    SortedNameSet() = default;
    SortedNameSet(const SortedNameSet &) = default;
    SortedNameSet &operator=(const SortedNameSet &) = default;

    // A set moved from is empty.
    SortedNameSet(SortedNameSet &&other) noexcept
        : blocks(std::exchange(other.blocks, {})), count(std::exchange(other.count, 0))
    {}

    SortedNameSet &operator=(SortedNameSet &&other) noexcept
    {
        blocks = std::exchange(other.blocks, {});
        count = std::exchange(other.count, 0);
        return *this;
    }

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    // The smallest element; the set must not be empty.
    const Element &front() const { return blocks.front().front(); }

    iterator begin() { return iterator(blocks.data(), 0); }
    iterator end() { return iterator(blocks.data() + blocks.size(), 0); }
    const_iterator begin() const { return const_iterator(blocks.data(), 0); }
    const_iterator end() const { return const_iterator(blocks.data() + blocks.size(), 0); }

    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The element whose key compareNames calls equal to key, or nullptr.
    Element *find(std::string_view key) { return const_cast<Element *>(std::as_const(*this).find(key)); }

    const Element *find(std::string_view key) const
    {
        const auto block = blockFor(key);
        if (block == blocks.end())
            return nullptr;
        const auto position = positionIn(*block, key);
        return position != block->end() && isEqual(*position, key) ? &*position : nullptr;
    }

    // Inserts an element built from key unless one with an equal key is there; the element that was
    // there first stays as it is. Gives the element with that key and whether it is new.
    std::pair<Element &, bool> insert(std::string_view key)
    {
        if (blocks.empty() || compareNames(KeyOf::key(blocks.back().back()), key) < 0)
            return {append(key), true};

        const auto block = blocks.begin() + (blockFor(key) - blocks.cbegin());
        auto position = positionIn(*block, key);
        if (position != block->end() && isEqual(*position, key))
            return {*position, false};
        return {insertInto(block, position, key), true};
    }

    // Moves the element whose key compareNames calls equal to key out of the set; nothing when
    // there is none. The elements after it in its block move up.
    std::optional<Element> take(std::string_view key)
    {
        const auto found = blockFor(key);
        if (found == blocks.cend())
            return std::nullopt;
        const auto block = blocks.begin() + (found - blocks.cbegin());
        const auto position = positionIn(*block, key);
        if (position == block->end() || !isEqual(*position, key))
            return std::nullopt;
        std::optional<Element> taken(std::move(*position));
        block->erase(position);
        if (block->empty())
            blocks.erase(block);
        --count;
        return taken;
    }

    void clear() noexcept
    {
        blocks = {};
        count = 0;
    }

private:
    static bool isEqual(const Element &element, std::string_view key)
    {
        return compareNames(KeyOf::key(element), key) == 0;
    }

    // The first block whose last key is not below key, or the end when every key is below it.
    typename std::vector<Block>::const_iterator blockFor(std::string_view key) const
    {
        return std::partition_point(blocks.begin(), blocks.end(), [key](const Block &block) {
            return compareNames(KeyOf::key(block.back()), key) < 0;
        });
    }

    template <typename BlockType>
    static auto positionIn(BlockType &block, std::string_view key)
    {
        return std::partition_point(block.begin(), block.end(), [key](const Element &element) {
            return compareNames(KeyOf::key(element), key) < 0;
        });
    }

    Element &append(std::string_view key)
    {
        if (blocks.empty() || blocks.back().size() == blockCapacity)
            blocks.emplace_back();
        Block &block = blocks.back();
        // Most directories hold a few entries: a block grows by half rather than doubling, which
        // leaves less room unused at the price of a few more moves of small blocks.
        if (block.size() == block.capacity())
            block.reserve(std::min(blockCapacity, block.size() + block.size() / 2 + 1));
        ++count;
        return block.emplace_back(key);
    }

    // A full block splits in two halves first, so that no block ever outgrows its capacity.
    Element &insertInto(typename std::vector<Block>::iterator block, typename Block::iterator position,
                        std::string_view key)
    {
        if (block->size() == blockCapacity) {
            const std::size_t offset = static_cast<std::size_t>(position - block->begin());
            const std::size_t half = blockCapacity / 2;
            Block upper;
            upper.reserve(blockCapacity);
            std::move(block->begin() + half, block->end(), std::back_inserter(upper));
            block->erase(block->begin() + half, block->end());
            block = blocks.insert(block + 1, std::move(upper)) - (offset < half ? 1 : 0);
            position = block->begin() + (offset < half ? offset : offset - half);
        }
        ++count;
        return *block->emplace(position, key);
    }

    std::vector<Block> blocks;
    std::size_t count = 0;
};
