/*
 * Checks the input that sits between an archive source and libarchive and corrects headers while
 * the bytes stream through. ChunkedInput plays the source and hands out one fixed archive in reads
 * of a chosen size; FixedHeaderInput wraps it and is read to its end by readAll(), or step by
 * step. The archive holds a label to drop, a pax record to rename and a sparse member to empty, so
 * output and source positions drift apart. The tests therefore check the bytes, the way back to
 * source offsets and the limits of skipping.
 */
#include "tools/tar/FixedHeaderInput.h"

#include "tests/tools/tar/core/TarBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace tarblocks;

// Hands out a stream in reads of `step` bytes, and skips when asked.
class ChunkedInput : public ArchiveInput
{
public:
    // The step must be above 0, since a read of 0 bytes means the end of the input.
    ChunkedInput(std::string bytes, std::size_t step) : bytes(std::move(bytes)), step(step) {}

    // Gives a pointer into the string itself, not a copy, so it holds as long as this object does.
    // At the end the length comes out as 0.
    la_ssize_t read(archive *, const void **buffer) override
    {
        const std::size_t length = std::min(step, bytes.size() - at);
        *buffer = bytes.data() + at;
        at += length;
        return static_cast<la_ssize_t>(length);
    }

    la_int64_t skip(archive *, la_int64_t request) override
    {
        // Held to what is left, so the position never passes the end and the subtraction cannot
        // wrap around.
        const auto length = static_cast<std::size_t>(std::min<la_int64_t>(request, la_int64_t(bytes.size() - at)));
        at += length;
        return static_cast<la_int64_t>(length);
    }

private:
    std::string bytes;
    std::size_t step;
    std::size_t at = 0;
};

std::string readAll(FixedHeaderInput &input)
{
    std::string out;
    for (;;) {
        const void *buffer = nullptr;
        const la_ssize_t got = input.read(nullptr, &buffer);
        // A negative count is a failure; it is reported here and then ends the loop like the end
        // of the input.
        EXPECT_GE(got, 0);
        if (got <= 0)
            return out;
        out.append(static_cast<const char *>(buffer), static_cast<std::size_t>(got));
    }
}

const std::string label = header("LABEL", 'V', 18) + padded("eighteen bytes....");
const std::string first = member("a/f", "first");
const std::string records = paxRecord("ctime", "garbage");
const std::string endBlocks(1024, '\0');
// Built from the constants above, which must stay defined before it: objects in one file are
// initialized in the order of their definitions.
const std::string archiveBytes = label + first + paxMember(records, "b/odd", std::string(600, 'o')) +
                                 member("b/sparse", "eighteen bytes....", 'S') + member("b/last", "last") + endBlocks;

TEST(FixedHeaderInput, ChangesTheSameHeadersWhereverTheReadsSplitThem)
{
    std::string renamed = records;
    // The record is "17 ctime=garbage" and a newline, so the key starts after two digits and a
    // space.
    renamed.replace(3, 5, "XXXXX");
    const std::string expected = first + header("PaxHeader", 'x', std::int64_t(records.size()), false) +
                                 padded(renamed) + member("b/odd", std::string(600, 'o'), '0', false) +
                                 header("b/sparse", 'S', 0) + member("b/last", "last") + endBlocks;
    // One byte at a time, sizes just below, at and above a 512-byte block, several blocks, and all
    // at once.
    for (const std::size_t step : {std::size_t(1), std::size_t(7), std::size_t(511), std::size_t(512), std::size_t(513),
                                   std::size_t(4096), archiveBytes.size()}) {
        SCOPED_TRACE(step);
        // Both objects keep their place in the stream, so each step size needs new ones.
        ChunkedInput source(archiveBytes, step);
        FixedHeaderInput input(source);
        EXPECT_EQ(readAll(input), expected);
        // The label and its data were left out before a/f; the sparse member's data before b/last.
        EXPECT_EQ(input.sourceOffsetOfHeader(0), 1024);
        // Output position 0 has two places in the source: what ended there lies before the dropped
        // label, the header that starts there lies after it.
        EXPECT_EQ(input.sourceOffsetOfEnd(0), 0);
        // Counted from the end, where both streams are alike: b/last takes 1024 bytes before the
        // end blocks. Its header is at 4096 in the output and 5632 in the source, 1536 apart for
        // the label's 1024 and the sparse data's 512.
        const std::int64_t last = std::int64_t(expected.size() - endBlocks.size() - 1024);
        EXPECT_EQ(input.sourceOffsetOfHeader(last), std::int64_t(archiveBytes.size() - endBlocks.size() - 1024));
        const std::vector<HeaderNotice> notices = input.noticesBefore(INT64_MAX);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].offset, 2560); // the pax header's body, after the label, a/f and the pax header
        EXPECT_EQ(notices[0].text, "Malformed extended header: invalid ctime=garbage");
    }
}

TEST(FixedHeaderInput, SkipsNoFurtherThanTheData)
{
    ChunkedInput source(archiveBytes, 1536);
    FixedHeaderInput input(source);
    const void *buffer = nullptr;
    // The first read holds the label, its data and a/f's header: the label is left out.
    ASSERT_EQ(input.read(nullptr, &buffer), 512);
    EXPECT_EQ(std::string(static_cast<const char *>(buffer), 512), first.substr(0, 512));
    // The 5 bytes of a/f are padded to one block, so 512 is all that may be skipped. Skipping
    // further would carry the next headers past the fixer unseen.
    EXPECT_EQ(input.skip(nullptr, 4096), 512); // a/f's data, not the headers after it
    // The next thing due is a header, which has to be read, so nothing is skipped.
    EXPECT_EQ(input.skip(nullptr, 512), 0);
    ASSERT_GT(input.read(nullptr, &buffer), 0);
    // Byte 156 is the type field: the read after the skip starts exactly at the pax header.
    EXPECT_EQ(static_cast<const char *>(buffer)[156], 'x');
}

} // namespace
