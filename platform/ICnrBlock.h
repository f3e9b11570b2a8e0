#pragma once

#include "platform/ICnrObj.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

// Records made together in one allocation, for a parent that takes many at once: a folder of a
// million files costs one allocation, not one a record, and its records lie side by side in
// memory. The container takes the block over with its records (ICnrCtl::addObjects) and deletes
// it with them.
class ICnrBlock
{
public:
    virtual ~ICnrBlock() = default;

    virtual std::size_t size() const = 0;
    virtual ICnrObj *at(std::size_t position) = 0;

protected:
    // Has the system put the pages of a large block's fresh memory in place in one call, before
    // its records are written: a fault for each page as it is first written costs about twice
    // as much. Where the system cannot, the pages come with their first writes as usual.
    static void prepare(void *memory, std::size_t bytes);
};

// A block of up to `capacity` records of one type, made in the order in which they are added.
template <typename Record>
class ICnrRecordBlock final : public ICnrBlock
{
public:
    explicit ICnrRecordBlock(std::size_t capacity) : storage(allocator.allocate(capacity)), capacity(capacity)
    {
        prepare(storage, capacity * sizeof(Record));
    }
    ~ICnrRecordBlock() override
    {
        std::destroy_n(storage, count);
        allocator.deallocate(storage, capacity);
    }
    ICnrRecordBlock(const ICnrRecordBlock &) = delete;
    ICnrRecordBlock &operator=(const ICnrRecordBlock &) = delete;

    // Makes the next record from `arguments`; the block must have room for it.
    template <typename... Arguments>
    Record *add(Arguments &&...arguments)
    {
        if (count == capacity)
            throw std::length_error("ICnrRecordBlock::add: the block is full");
        Record *record = std::construct_at(storage + count, std::forward<Arguments>(arguments)...);
        ++count;
        return record;
    }

    std::size_t size() const override { return count; }
    ICnrObj *at(std::size_t position) override { return storage + position; }

private:
    std::allocator<Record> allocator;
    Record *storage;
    std::size_t capacity;
    std::size_t count = 0;
};
