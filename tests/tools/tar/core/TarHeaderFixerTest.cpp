/*
 * Checks how tar header blocks are corrected before libarchive reads them, on streams built in
 * memory. The first tests call the parsing functions alone: header numbers, pax values, pax
 * records. The later ones send a whole stream through fix(), which asks the fixer what it wants
 * next, hands over that many bytes and collects what is kept. Many of those streams carry a volume
 * label as a probe: it vanishes where the fixer expects a header and stays where the fixer takes
 * the block for something else. So the expected stream also shows whether the fixer measured the
 * data before the label rightly.
 */
#include "tools/tar/core/TarHeaderFixer.h"

#include "tests/tools/tar/core/TarBlocks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace tarblocks;

// What a run leaves behind: the bytes kept, some of them rewritten, and the notices gathered on
// the way.
struct Fixed
{
    std::string stream; // what libarchive gets
    std::vector<HeaderNotice> notices;
};

// Runs a whole stream through the fixer, as FixedHeaderInput does with its reads.
Fixed fix(std::string stream)
{
    TarHeaderFixer fixer;
    Fixed fixed;
    std::size_t at = 0;
    while (at < stream.size()) {
        // Asked anew on each pass, since every call to passed(), takeUnit() or ended() may change
        // both the want and its length.
        const auto length = static_cast<std::size_t>(fixer.wantedLength());
        switch (fixer.want()) {
        case TarHeaderFixer::Want::rest:
            // From here on nothing is looked at, so all that is left goes through in one piece and
            // the loop ends.
            fixed.stream += stream.substr(at);
            at = stream.size();
            break;
        case TarHeaderFixer::Want::data:
            fixed.stream += stream.substr(at, length);
            // The stream may stop inside the data: substr() cuts the copy at the end, and the
            // fixer is told of the bytes that were there, not of those it wanted. Moving on by the
            // full length may go past the end, which just ends the loop.
            fixer.passed(std::int64_t(std::min(length, stream.size() - at)));
            at += length;
            break;
        case TarHeaderFixer::Want::drop:
            // Dropped bytes are counted like data but not copied, so the fixer's place in the
            // source stays right.
            fixer.passed(std::int64_t(std::min(length, stream.size() - at)));
            at += length;
            break;
        case TarHeaderFixer::Want::block:
        case TarHeaderFixer::Want::body:
            // Blocks and pax bodies are handed over whole or not at all. The position does not
            // move when one is cut short, so the loop counts on ended() to change the want; the
            // bytes left over then go the way of the next want.
            if (at + length > stream.size()) {
                fixer.ended();
                break;
            }
            // The span lies over the stream itself, so the fixer can rewrite a header or body in
            // place. The copy has to come after the call to pick up those changes.
            if (fixer.takeUnit(std::span<char>(stream.data() + at, length)) == TarHeaderFixer::Verdict::keep)
                fixed.stream += stream.substr(at, length);
            at += length;
            break;
        }
    }
    fixed.notices = fixer.takeNotices();
    return fixed;
}

// Two zero blocks of 512 bytes, the end mark of a tar archive.
const std::string endBlocks(1024, '\0');

TEST(HeaderNumber, ReadsFieldsAsLibarchive)
{
    // Octal 22 is 2 * 8 + 2 = 18; below, octal 17 is 8 + 7 = 15 with the blanks around it passed
    // over.
    EXPECT_EQ(headerNumber("00000000022\0"s), 18);
    EXPECT_EQ(headerNumber(" \t17 \0"s), 15);
    EXPECT_EQ(headerNumber("0000000022x\0"s), 18); // up to the first byte that is no octal digit
    EXPECT_EQ(headerNumber("-0000000001"), -1);
    // A first byte of 0x80 marks a binary number instead of octal text: ten zero bytes and 0x12
    // give 18. In the next case all bits are set, which is -1 in two's complement.
    EXPECT_EQ(headerNumber("\x80"s + std::string(10, '\0') + "\x12"), 18);
    EXPECT_EQ(headerNumber(std::string(12, '\xff')), -1);
    // The 1 stands before ten more bytes, so the number is 2 to the power of 80. What does not fit
    // 64 bits is held at the largest value and does not wrap; so are the sevens below, as 21 of
    // them already fill 63 bits.
    EXPECT_EQ(headerNumber("\x80\x01"s + std::string(10, '\0')), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(headerNumber("77777777777777777777777"), std::numeric_limits<std::int64_t>::max());
}

TEST(PaxValueProblem, SaysWhatGnuTarSays)
{
    // An empty problem means that the value is accepted. The times may be negative, have a
    // fraction and end in other characters, while uid, gid and size must be digits to the end. The
    // limits are tried one step outside: 4294967296 is one more than the largest uid or gid,
    // 9223372036854775808 one more than the largest size.
    const struct
    {
        const char *key, *value, *problem;
    } cases[] = {
        {"ctime", "garbage", "Malformed extended header: invalid ctime=garbage"},
        {"atime", "", "Malformed extended header: invalid atime="},
        {"mtime", "+5", "Malformed extended header: invalid mtime=+5"},
        {"mtime", ".5", "Malformed extended header: invalid mtime=.5"},
        {"mtime", "-1.5", ""},
        {"mtime", "12x", ""}, // GNU tar takes the digits and passes over the rest
        {"mtime", "99999999999999999999999",
         "Extended header mtime=99999999999999999999999 is out of range -9223372036854775808..9223372036854775807"},
        {"uid", "12x", "Malformed extended header: invalid uid=12x"},
        {"gid", "5 ", "Malformed extended header: invalid gid=5 "},
        {"uid", "-5", "Extended header uid=-5 is out of range 0..4294967295"},
        {"gid", "4294967296", "Extended header gid=4294967296 is out of range 0..4294967295"},
        {"uid", "007", ""},
        {"size", "1.5", "Malformed extended header: invalid size=1.5"},
        {"size", "9223372036854775808",
         "Extended header size=9223372036854775808 is out of range 0..9223372036854775807"},
        {"size", "18", ""},
        {"ctime", "bad\r\nTAR.EXE: x", "Malformed extended header: invalid ctime=bad\\r\\nTAR.EXE: x"},
        {"comment", "garbage", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paxValueProblem(c.key, c.value), c.problem) << c.key << "=" << c.value;
}

TEST(PaxRecords, StopWhereLibarchiveStops)
{
    // The third record says 9 but is 8 bytes long, so its last byte would be the 8 that opens the
    // gid record, not a newline. Reading stops there, and the well-formed gid record after it is
    // not returned either.
    const std::string body = paxRecord("ctime", "1.5") + paxRecord("path", "a=b") + "9 uid=1\n" + paxRecord("gid", "1");
    const std::vector<PaxRecord> records = paxRecords(body);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].key, "ctime");
    EXPECT_EQ(records[0].value, "1.5");
    // The record is "13 ctime=1.5" and a newline: two digits and a space stand before the key. The
    // offset counts from the start of the body, so that the key can be overwritten there.
    EXPECT_EQ(records[0].keyOffset, 3u);
    EXPECT_EQ(records[1].key, "path");
    // The key ends at the first equals sign; later ones belong to the value.
    EXPECT_EQ(records[1].value, "a=b");
    EXPECT_EQ(paxRecords(paxRecord("uid", "1") + '\0' + paxRecord("gid", "1")).size(), 1u);
}

TEST(TarHeaderFixer, DropsAVolumeLabelWithItsData)
{
    const std::string after = member("a/f", "first") + endBlocks;
    // Two blocks go: the label's header and the one block that its 18 bytes are padded to. With
    // size 0 below, just the header goes.
    EXPECT_EQ(fix(header("LABEL", 'V', 18) + padded("eighteen bytes....") + after).stream, after);
    EXPECT_EQ(fix(header("LABEL", 'V', 0) + after).stream, after);
}

TEST(TarHeaderFixer, GivesAnOldSparseMemberWithoutMapNoData)
{
    const std::string last = member("b/last", "last") + endBlocks;
    const Fixed fixed = fix(member("b/odd", "eighteen bytes....", 'S') + last);
    // The data block is gone and the size in the header is 0. header() counts the checksum for
    // that size, so the fixer has to put in a new checksum too, or the blocks would differ.
    EXPECT_EQ(fixed.stream, header("b/odd", 'S', 0) + last);

    // With a map libarchive reads the data, through the extension blocks of the map.
    std::string mapped = header("b/odd", 'S', 512, true, {{386, field(0, 12) + field(512, 12)}, {482, "\1"}});
    // The flag set at byte 482 of the header announces this block of further map entries. Its own
    // flag stays zero, so no other follows. The label behind header, extension and data is found
    // only if all three blocks are counted.
    std::string extension(512, '\0');
    extension.replace(0, 24, field(4096, 12) + field(0, 12));
    const std::string sparse = mapped + extension + padded(std::string(512, 'x'));
    EXPECT_EQ(fix(sparse + header("LABEL", 'V', 0) + last).stream, sparse + last);
}

TEST(TarHeaderFixer, RenamesMalformedPaxNumbersAndTellsOfThem)
{
    const std::string records = paxRecord("comment", "x") + paxRecord("ctime", "garbage") + paxRecord("size", "nine");
    const Fixed fixed = fix(paxMember(records, "b/odd", "eighteen bytes....") + header("LABEL", 'V', 0) + endBlocks);
    std::string renamed = records;
    // The key is overwritten by as many X, so record lengths, the body's size and the pax header
    // stay valid. The comment record is 13 bytes long, and two digits and a space stand before
    // ctime, so the key starts at 16.
    renamed.replace(paxRecord("comment", "x").size() + 3, 5, "XXXXX");
    renamed.replace(renamed.rfind("size"), 4, "XXXX");
    // The header's size stands: the label after the data is still found and dropped.
    EXPECT_EQ(fixed.stream, header("PaxHeader", 'x', std::int64_t(records.size()), false) + padded(renamed) +
                                member("b/odd", "eighteen bytes....", '0', false) + endBlocks);
    ASSERT_EQ(fixed.notices.size(), 2u);
    EXPECT_EQ(fixed.notices[0].text, "Malformed extended header: invalid ctime=garbage");
    // The offset is that of the pax body, right after its 512-byte header, not of the record
    // inside it.
    EXPECT_EQ(fixed.notices[0].offset, 512);
    EXPECT_EQ(fixed.notices[1].text, "Malformed extended header: invalid size=nine");
}

TEST(TarHeaderFixer, FollowsTheDataAsLibarchiveMeasuresIt)
{
    const std::string label = header("LABEL", 'V', 0);
    const std::string last = member("b/last", "last") + endBlocks;
    // A hard link's or a directory's size stands for no data outside pax; a pax size for data.
    EXPECT_EQ(fix(header("h", '1', 700) + label + last).stream, header("h", '1', 700) + last);
    // Were the 700 bytes counted as data, the label would fall inside them and be kept.
    EXPECT_EQ(fix(header("d/", '5', 700) + label + last).stream, header("d/", '5', 700) + last);
    const std::string paxLink = header("PaxHeader", 'x', 0, false) + header("h", '1', 5, false) + padded("12345");
    // The pax header holds no records, and still its presence makes the link's 5 bytes count as
    // data.
    EXPECT_EQ(fix(paxLink + label + last).stream, paxLink + last);
    const std::string paxSize = paxRecord("size", "600");
    const std::string sized = header("PaxHeader", 'x', std::int64_t(paxSize.size()), false) + padded(paxSize) +
                              header("f", '0', 5, false) + padded(std::string(600, 'x'));
    // The pax size of 600 takes two blocks where the header's 5 would take one, so with the wrong
    // size the fixer would look for a header in the second data block.
    EXPECT_EQ(fix(sized + label + last).stream, sized + last);
    // libarchive reads a GNU header's sparse map, with its extension blocks, whatever the type: a block
    // there is no label, even where it looks like one.
    const std::string mapped = header("f", '0', 0, true, {{386, field(0, 12) + field(0, 12)}, {482, "\1"}}) + label;
    EXPECT_EQ(fix(mapped + label + last).stream, mapped + last);
}

TEST(TarHeaderFixer, PassesWhatItDoesNotFollow)
{
    // No tar from the start, and what follows the end blocks.
    const std::string notTar = std::string(512, 'x') + header("LABEL", 'V', 0);
    // The first block is no tar header, so the whole stream passes, label included.
    EXPECT_EQ(fix(notTar).stream, notTar);
    const std::string ended = member("a/f", "first") + endBlocks + header("LABEL", 'V', 0);
    EXPECT_EQ(fix(ended).stream, ended);
    // A file whose name ends in '/' is a directory without data to libarchive, unless its header warns.
    for (const std::string &slashed :
         {member("d/", "data") + header("LABEL", 'V', 0) + endBlocks,
          paxMember(paxRecord("path", "d/"), "d", "data") + header("LABEL", 'V', 0) + endBlocks})
        EXPECT_EQ(fix(slashed).stream, slashed);
    // A damaged header is passed over block by block, as libarchive does.
    const std::string damaged = std::string(512, 'x') + padded("data");
    // Unlike a stream that opens with a bad block, one that has shown a good header is searched
    // further, so the label goes while the damaged blocks stay.
    EXPECT_EQ(fix(member("a/f", "first") + damaged + header("LABEL", 'V', 0) + endBlocks).stream,
              member("a/f", "first") + damaged + endBlocks);
}

} // namespace
