#include "platform/ICnrBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Below this a block's pages are few, and most of them may be in place already.
constexpr std::size_t largeBlock = std::size_t{1} << 20;

} // namespace

void ICnrBlock::prepare(void *memory, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (bytes < largeBlock)
        return;
    // Only the whole pages inside the block: the memory around it is the heap's.
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (begin + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t end = (begin + bytes) / pageSize * pageSize;
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)bytes;
#endif
}
