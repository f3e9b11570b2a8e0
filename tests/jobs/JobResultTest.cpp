/*
 * Checks that resultCodeOf reads an unsigned 16-bit word as two's complement.
 */
#include "jobs/Job.h"

#include <gtest/gtest.h>

namespace {

TEST(JobResult, TheResultWordIsASigned16BitNumber)
{
    struct Case
    {
        std::uint16_t word;
        int result;
    };
    // The sign turns between 32767 and 32768: from there 65536 is subtracted, so 65534 gives -2.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{143, 143}, Case{32767, 32767}, Case{32768, -32768},
                         Case{65534, -2}, Case{65535, -1}})
        EXPECT_EQ(resultCodeOf(c.word), c.result) << c.word;
}

} // namespace
