/*
 * Builds tar archives in memory, byte by byte, and drives a HeaderScanner over them. block() makes
 * one 512-byte header, file() and extension() add a body padded to whole blocks, and the tests
 * join these pieces into archives. The scanner never reads by itself: it names an offset and a
 * length, the caller hands those bytes to take(), and the returned step says whether to go on, to
 * fetch a member or to stop. The tables cover archives it must follow with exact offsets and
 * archives it must give up on with a reason. The last test covers extensionHeadersBefore(), which
 * looks backwards from a member's header.
 */
#include "tools/tar/core/HeaderScanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Decides the magic bytes that block() writes at offset 257, and with them whether the bytes from
// 345 on are a name prefix.
enum class Format { ustar, gnu };

// What block() turns into a header. The defaults describe an empty plain file with a valid
// checksum, so a case names only the fields in which it differs.
struct Header
{
    std::string name{};
    char type = '0';
    std::string size = "00000000000"; // the size field as stored, octal unless a test says otherwise
    Format format = Format::ustar;
    std::string prefix{};
    std::string link{};
    bool signedChecksum = false; // counted over signed bytes, as some old tars did
    // Added to the correct sum; anything but 0 makes the header damaged.
    int checksumError = 0;
    std::vector<std::pair<std::size_t, std::string>> overwritten{}; // other bytes, before the checksum
};

// Eleven octal digits; the twelfth byte of the size field stays NUL from the zeroed block. 600
// becomes "00000001130".
std::string octalSize(std::int64_t size)
{
    char text[16];
    std::snprintf(text, sizeof text, "%011llo", static_cast<long long>(size));
    return text;
}

void put(std::string &block, std::size_t at, const std::string &value)
{
    // Overwrites in place and leaves the length alone as long as the value ends inside the block;
    // a longer one would make the string grow and shift the archive's later offsets.
    block.replace(at, value.size(), value);
}

std::string block(const Header &h)
{
    // Starts all NUL, so text shorter than its field is ended by the NULs already there, and a
    // name of 100 bytes runs up to the mode field with no NUL between.
    std::string b(512, '\0');
    put(b, 0, h.name);
    put(b, 100, "0000644");
    put(b, 108, "0001750");
    put(b, 116, "0001750");
    put(b, 124, h.size);
    put(b, 136, "14000000000");
    b[156] = h.type;
    put(b, 157, h.link);
    // The length of 8 is given because the magic holds a NUL, at which a plain C string would end.
    // The ustar literal is split so that the "00" after the NUL is not read as part of the octal
    // escape.
    put(b, 257,
        h.format == Format::ustar ? std::string("ustar\0"
                                                "00",
                                                8)
                                  : std::string("ustar  \0", 8));
    put(b, 265, "user");
    put(b, 297, "group");
    put(b, 345, h.prefix);
    // Must come before the sum is taken: the header then has a valid checksum, and the changed
    // bytes themselves are all the scanner can object to.
    for (const auto &[at, bytes] : h.overwritten)
        put(b, at, bytes);
    // The checksum field, bytes 148 to 155, counts as eight blanks in the sum, so the loop leaves
    // it out and the blanks are added up front.
    long sum = 8 * ' ';
    for (std::size_t i = 0; i < 512; ++i)
        if (i < 148 || i >= 156)
            sum += h.signedChecksum ? static_cast<signed char>(b[i]) : static_cast<unsigned char>(b[i]);
    char checksum[8];
    // Six octal digits and a NUL are written. That is enough, as 512 bytes of 255 add up to
    // 130560, or 377000 in octal.
    std::snprintf(checksum, sizeof checksum, "%06lo", sum + h.checksumError);
    put(b, 148, std::string(checksum, 7));
    return b;
}

std::string padded(std::string data)
{
    // Rounds up to whole blocks: 600 bytes become 1024, and no bytes stay no bytes.
    data.resize((data.size() + 511) / 512 * 512, '\0');
    return data;
}

std::string file(const std::string &name, std::size_t size, Format format = Format::ustar)
{
    // The whole space a member takes: file("a", 600) is 512 + 1024 = 1536 bytes, file("b", 0) just
    // its header.
    return block({.name = name, .size = octalSize(std::int64_t(size)), .format = format}) +
           padded(std::string(size, 'd'));
}

// An extension header and its body: 'x' for pax records, 'L' and 'K' for GNU long names.
std::string extension(char type, const std::string &body)
{
    // Types other than 'x' take the GNU form, also the 'g' headers that some cases ask for.
    const Format format = type == 'x' ? Format::ustar : Format::gnu;
    return block({.name = type == 'x' ? "PaxHeaders/x" : "././@LongLink",
                  .type = type,
                  .size = octalSize(std::int64_t(body.size())),
                  .format = format}) +
           padded(body);
}

std::string paxRecord(const std::string &key, const std::string &value)
{
    // A pax record starts with its own length, which counts the digits of that length too. For
    // path=xy the rest is 9 bytes; 10 does not fit, as two digits make it 11, so the loop goes on
    // to 11 and the record is "11 path=xy" with its newline.
    const std::string text = " " + key + "=" + value + "\n";
    std::size_t length = text.size() + 1;
    while (std::to_string(length).size() + text.size() != length)
        ++length;
    return std::to_string(length) + text;
}

const std::string endBlocks(1024, '\0');

// A member as the tests compare it. firstHeader is the offset of its first extension header, if it
// has one, and nextHeader is where the header after its padded data begins.
struct Found
{
    std::string name;
    std::int64_t firstHeader;
    std::int64_t nextHeader;
    std::string hardLinkTarget; // "" when no hard link

    bool operator==(const Found &) const = default;
};

// The members found before the scan stopped are kept also when it stopped unsure, so a test can
// see what had been reported by then.
struct Outcome
{
    std::vector<Found> members;
    bool reachedEnd = false;
    std::string reason; // why the scan was unsure
};

// Plays the reader for a whole archive: it hands over the bytes the scanner wants until the
// scanner says end or unsure. The loop has no other way out.
Outcome scan(const std::string &archive)
{
    HeaderScanner scanner(std::int64_t(archive.size()));
    Outcome outcome;
    for (;;) {
        // substr() shortens a range that runs past the end but throws when the offset itself lies
        // beyond it, so an offset outside the archive fails the test.
        const std::string_view wanted =
            std::string_view(archive).substr(std::size_t(scanner.wantedOffset()), scanner.wantedLength());
        switch (scanner.take(wanted)) {
        case HeaderScanner::Step::more:
            break;
        case HeaderScanner::Step::member:
            // The member is copied out at once, before the next take() moves the scanner on.
            outcome.members.push_back({scanner.member().name, scanner.member().firstHeader, scanner.member().nextHeader,
                                       scanner.member().hardLinkTarget.value_or("")});
            break;
        case HeaderScanner::Step::end:
            outcome.reachedEnd = true;
            return outcome;
        case HeaderScanner::Step::unsure:
            outcome.reason = scanner.reason();
            return outcome;
        }
    }
}

// Lets GoogleTest print readable members when a comparison of lists fails.
std::ostream &operator<<(std::ostream &out, const Found &f)
{
    return out << f.name << " @" << f.firstHeader << ".." << f.nextHeader << " link " << f.hardLinkTarget;
}

TEST(HeaderScanner, FollowsTheHeadersItKnows)
{
    // 160 bytes, too long for the name field of 100, so it has to come from an extension header.
    const std::string longName = "deep/" + std::string(150, 'n') + "/file";
    const std::string fullName(100, 'f'); // fills the name field, no NUL after it
    // The offsets can be added up by hand. In "PaxPathAndSize" the pax header and its body take
    // 1024 bytes, the member's header 512, and the 2000 bytes from the pax size, which replaces
    // the header's 0, are padded to 2048; the next header is thus at 3584. In "SizeWithBlanks" the
    // 1000 is octal, that is 512 bytes. "EndOfFileAtAHeader" shows that an archive may end without
    // end blocks if it stops just where a header would start.
    const struct
    {
        const char *label;
        std::string archive;
        std::vector<Found> members;
    } cases[] = {
        {"Ustar", file("a", 600) + file("b", 0) + endBlocks, {{"a", 0, 1536, ""}, {"b", 1536, 2048, ""}}},
        {"EndOfFileAtAHeader", file("a", 1), {{"a", 0, 1024, ""}}},
        {"OneEndBlockIsEnough", file("a", 1) + std::string(512, '\0') + "garbage after the end", {{"a", 0, 1024, ""}}},
        {"FullNameField", file(fullName, 0) + endBlocks, {{fullName, 0, 512, ""}}},
        {"Prefix",
         block({.name = "c", .prefix = "a/b"}) + block({.name = "d", .prefix = "x/"}) + endBlocks,
         {{"a/b/c", 0, 512, ""}, {"x/d", 512, 1024, ""}}},
        // GNU headers keep times where ustar keeps the prefix.
        {"GnuIgnoresThePrefixField",
         block({.name = "c", .format = Format::gnu, .prefix = "14000000000"}) + endBlocks,
         {{"c", 0, 512, ""}}},
        {"HighBytesInTheName", block({.name = "caf\xc3\xa9\xff"}) + endBlocks, {{"caf\xc3\xa9\xff", 0, 512, ""}}},
        {"SignedChecksum",
         block({.name = "\xe9t\xe9", .signedChecksum = true}) + endBlocks,
         {{"\xe9t\xe9", 0, 512, ""}}},
        {"PaxPathAndSize",
         extension('x', paxRecord("path", longName) + paxRecord("size", "2000") + paxRecord("mtime", "1.5")) +
             block({.name = "short"}) + padded(std::string(2000, 'd')) + file("next", 0) + endBlocks,
         {{longName, 0, 1024 + 512 + 2048, ""}, {"next", 3584, 4096, ""}}},
        {"GnuLongNameAndLink",
         extension('L', longName + '\0') + extension('K', "target/" + longName + '\0') +
             block({.name = "trunc", .type = '1', .format = Format::gnu, .link = "trunc"}) + endBlocks,
         {{longName, 0, 1024 + 1024 + 512, "target/" + longName}}},
        {"HardLink", block({.name = "h", .type = '1', .link = "a"}) + endBlocks, {{"h", 0, 512, "a"}}},
        // libarchive reads no data for these, whatever their size field says.
        {"DirectoryAndSymlinkHaveNoData",
         block({.name = "d/", .type = '5', .size = octalSize(1000)}) +
             block({.name = "s", .type = '2', .size = octalSize(10), .link = "/abs"}) + endBlocks,
         {{"d/", 0, 512, ""}, {"s", 512, 1024, ""}}},
        {"SizeWithBlanks",
         block({.name = "a", .size = " 1000 "}) + padded(std::string(512, 'd')) + endBlocks,
         {{"a", 0, 1024, ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = scan(c.archive);
        EXPECT_TRUE(outcome.reachedEnd);
        EXPECT_EQ(outcome.members, c.members);
    }
}

TEST(HeaderScanner, IsUnsureOfWhatItDoesNotKnow)
{
    // Placed before the trouble in most cases, to show that being unsure later does not take back
    // a member already reported.
    const std::string a = file("a", 10); // a member found before the trouble
    // The high bit of the first byte marks the size as a binary number, here 0x1000 or 4096,
    // instead of octal digits.
    const std::string base256 = block({.name = "big", .size = std::string("\x80\0\0\0\0\0\0\0\0\0\x10\0", 12)});
    // The type stays '0', so only the map entry at offset 386 shows that this is a sparse file.
    const std::string gnuSparse = block({.name = "s", .format = Format::gnu, .overwritten = {{386, "00000001000"}}});
    const std::string badMode = block({.name = "m", .overwritten = {{100, "x000644"}}});
    // Digits follow the NUL that ends the number. The literal is split for the same reason as the
    // magic in block().
    const std::string uidWithGarbage = block({.name = "u",
                                              .overwritten = {{108, std::string("000\0"
                                                                                "0123",
                                                                                8)}}});
    // The magic word is that of ustar, but the version after it is "01" and not "00".
    const std::string otherMagic = block({.name = "b",
                                          .overwritten = {{257, std::string("ustar\0"
                                                                            "01",
                                                                            8)}}});
    // Each row should fail for the reason it names and no other. "PaxNoEquals" has a correct
    // length of 9 and lacks only the '='; "LongHeaderBody" holds its full 2 MiB, so it is refused
    // for its size and not as cut short; "PaddingCutShort" has its 10 data bytes and lacks the
    // rest of the block. "RepeatedPax" is refused though both headers say the same.
    const struct
    {
        const char *label;
        const char *reason; // words of the reason given
        std::string archive;
    } cases[] = {
        {"Empty", "No member", ""},
        {"EndBlockFirst", "No member", endBlocks + a},
        {"BadChecksum", "checksum", a + block({.name = "b", .checksumError = 1}) + endBlocks},
        {"Base256Size", "size", a + base256 + endBlocks},
        {"SizeWithGarbage", "unknown kind", a + block({.name = "b", .size = "0000000001x"}) + endBlocks},
        {"NegativeSize", "unknown kind", a + block({.name = "b", .size = "-0000000001"}) + endBlocks},
        {"UidWithGarbage", "unknown kind", a + uidWithGarbage + endBlocks},
        {"HardLinkWithoutTarget", "without a target", a + block({.name = "h", .type = '1'}) + endBlocks},
        {"UnknownMagic", "neither ustar", a + otherMagic + endBlocks},
        {"ModeNoNumber", "unknown kind", a + badMode + endBlocks},
        {"DataCutShort", "cut short", a + block({.name = "b", .size = octalSize(5000)}) + std::string(1024, 'd')},
        {"PaddingCutShort", "cut short", a + block({.name = "b", .size = octalSize(10)}) + std::string(10, 'd')},
        {"HeaderCutShort", "cut short", a + block({.name = "b"}).substr(0, 300)},
        {"GlobalPaxHeader", "type 'g'", a + extension('g', paxRecord("comment", "x")) + file("b", 0) + endBlocks},
        {"SparseType", "type 'S'", a + block({.name = "s", .type = 'S', .format = Format::gnu}) + endBlocks},
        {"GnuSparseMap", "sparse", a + gnuSparse + endBlocks},
        {"MultiVolume", "type 'M'", a + block({.name = "m", .type = 'M', .format = Format::gnu}) + endBlocks},
        {"VolumeLabel", "type 'V'", block({.name = "label", .type = 'V', .format = Format::gnu}) + a + endBlocks},
        {"PaxSparse", "pax", a + extension('x', paxRecord("GNU.sparse.major", "1")) + file("b", 0) + endBlocks},
        {"PaxBinaryNames", "pax", a + extension('x', paxRecord("hdrcharset", "BINARY")) + file("b", 0) + endBlocks},
        {"PaxXattr", "pax", a + extension('x', paxRecord("SCHILY.xattr.user.a", "1")) + file("b", 0) + endBlocks},
        {"PaxBadLength", "pax", a + extension('x', "99 path=x\n") + file("b", 0) + endBlocks},
        {"PaxNoEquals", "pax", a + extension('x', "9 pathx\n\n") + file("b", 0) + endBlocks},
        {"PaxNul", "pax", a + extension('x', paxRecord("path", "x") + std::string(1, '\0')) + file("b", 0) + endBlocks},
        {"PaxSizeNotDecimal", "pax", a + extension('x', paxRecord("size", "12a")) + file("b", 0) + endBlocks},
        {"PaxMalformedTime", "pax", a + extension('x', paxRecord("ctime", "garbage")) + file("b", 0) + endBlocks},
        {"PaxIdOutOfRange", "pax", a + extension('x', paxRecord("uid", "-5")) + file("b", 0) + endBlocks},
        {"PaxSizeOnADirectory", "pax size",
         a + extension('x', paxRecord("size", "10")) + block({.name = "d/", .type = '5'}) + endBlocks},
        {"RepeatedPax", "repeated",
         a + extension('x', paxRecord("mtime", "1")) + extension('x', paxRecord("mtime", "1")) + file("b", 0) +
             endBlocks},
        {"RepeatedLongName", "repeated", a + extension('L', "x") + extension('L', "y") + file("b", 0) + endBlocks},
        {"LongNameAndPaxPath", "long name and a pax path",
         a + extension('L', "x") + extension('x', paxRecord("path", "y")) + file("b", 0) + endBlocks},
        {"LongLinkOnAFile", "no link", a + extension('K', "x") + file("b", 0) + endBlocks},
        {"EmptyLongName", "empty long name", a + extension('L', std::string(1, '\0')) + file("b", 0) + endBlocks},
        {"EndInsideHeaders", "end block", a + extension('L', "x") + endBlocks},
        {"FileEndsInsideHeaders", "ends inside", a + extension('L', "x")},
        {"LongHeaderBody", "too large",
         a + block({.name = "././@LongLink", .type = 'L', .size = octalSize(2 << 20)}) +
             padded(std::string(2 << 20, 'n'))},
        {"HardLinkWithData", "hard link",
         a + block({.name = "h", .type = '1', .size = octalSize(10), .link = "a"}) + padded(std::string(10, 'd')) +
             endBlocks},
        {"FileNamedLikeADirectory", "ends in '/'", a + file("d/", 0) + endBlocks},
        {"NoName", "without a name", a + file("", 0) + endBlocks},
        {"UnknownType", "type 'C'", a + block({.name = "c", .type = 'C'}) + endBlocks},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = scan(c.archive);
        EXPECT_FALSE(outcome.reachedEnd);
        // Looks for a few words only, so the rest of a message may change; the whole reason is
        // printed when they are missing.
        EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
        // Nothing past the trouble is reported as found.
        for (const Found &found : outcome.members)
            EXPECT_EQ(found.name, "a");
    }
}

TEST(HeaderScanner, LeavesPaxTextThatIsNotAsciiToLibarchive)
{
    // A composed accent, the same letter with a combining accent, and a byte that UTF-8 does not
    // allow. In each case the scanner must still return the path's bytes and mark them as
    // converted text.
    for (const std::string &path : {std::string("caf\xc3\xa9"), std::string("cafe\xcc\x81"), std::string("bad\xff")}) {
        SCOPED_TRACE(path);
        // The second member has a pure ASCII path; it shows that the mark belongs to one member
        // and does not carry over to the next.
        const std::string archive = extension('x', paxRecord("path", path)) + file("short", 0) +
                                    extension('x', paxRecord("path", "plain")) + file("short", 0);
        HeaderScanner scanner(std::int64_t(archive.size()));
        std::vector<std::pair<std::string, bool>> found;
        // The initial step only gets the loop started. An unsure step ends the test through the
        // assertion, so the loop can wait for the end alone.
        for (HeaderScanner::Step step = HeaderScanner::Step::more; step != HeaderScanner::Step::end;) {
            step = scanner.take(
                std::string_view(archive).substr(std::size_t(scanner.wantedOffset()), scanner.wantedLength()));
            ASSERT_NE(step, HeaderScanner::Step::unsure) << scanner.reason();
            if (step == HeaderScanner::Step::member)
                found.emplace_back(scanner.member().name, scanner.member().convertedText);
        }
        const std::vector<std::pair<std::string, bool>> expected = {{path, true}, {"plain", false}};
        EXPECT_EQ(found, expected);
    }
}

TEST(HeaderScanner, AsksOnlyForBytesTheArchiveHolds)
{
    // The data of a takes 5120 bytes after padding, so the next header is at 512 + 5120 = 5632.
    // None of that data may be asked for: the scanner skips it by arithmetic.
    const std::string archive = file("a", 5000) + extension('x', paxRecord("path", "b")) + file("short", 0);
    HeaderScanner scanner(std::int64_t(archive.size()));
    std::vector<std::pair<std::int64_t, std::size_t>> wanted;
    HeaderScanner::Step step = HeaderScanner::Step::more;
    while (step == HeaderScanner::Step::more || step == HeaderScanner::Step::member) {
        // Noted before take(), which sets the next offset and length.
        wanted.emplace_back(scanner.wantedOffset(), scanner.wantedLength());
        step = scanner.take(std::string_view(archive).substr(std::size_t(wanted.back().first), wanted.back().second));
    }
    EXPECT_EQ(step, HeaderScanner::Step::end);
    // The header of a, the pax header and its body, b's header, and nothing at the file's end.
    const std::vector<std::pair<std::int64_t, std::size_t>> expected = {
        {0, 512}, {5632, 512}, {6144, 512}, {6656, 512}, {7168, 0}};
    EXPECT_EQ(wanted, expected);
    EXPECT_EQ(scanner.wantedLength(), 0u);
}

TEST(HeaderScanner, AFileThatShrankIsCutShort)
{
    // The scanner was told the full size, so it expects a whole header at 1024.
    const std::string archive = file("a", 10) + file("b", 10) + endBlocks;
    HeaderScanner scanner(std::int64_t(archive.size()));
    ASSERT_EQ(scanner.take(std::string_view(archive).substr(0, 512)), HeaderScanner::Step::member);
    // Only 100 of the 512 bytes arrive, as when the file became shorter after its size was taken.
    // The scanner must stop there and want nothing more.
    EXPECT_EQ(scanner.take(std::string_view(archive).substr(1024, 100)), HeaderScanner::Step::unsure);
    EXPECT_EQ(scanner.wantedLength(), 0u);
}

} // namespace

// GNU tar numbers a member by a later one of its headers in some listings; the extension headers
// before that header are the member's too, however many follow one another.
TEST(ExtensionHeadersBefore, FindsTheMembersFirstHeader)
{
    // One header and two blocks of data. It stands before the extension headers in the cases to
    // show that the count stops at the member they belong to.
    const std::string earlier = file("earlier", 700);
    const std::string pax = extension('x', paxRecord("path", std::string(300, 'p')));
    const std::string global = extension('g', paxRecord("comment", "all"));
    const std::string longLink = extension('K', std::string(123, 'k'));
    // The body of 600 bytes fills two blocks, so a search backwards has to pass more than one
    // block of body to reach the header.
    const std::string longName = extension('L', std::string(600, 'n'));
    std::string badChecksum = pax;
    // Raises the sum of the bytes by one and leaves the stored checksum as it was.
    badChecksum[0] = 'Q';
    std::string shortBody = pax;
    shortBody.resize(512); // the header, without the block of body that it announces
    // The expected number counts the bytes at the end of the given text that are whole extension
    // headers with their bodies. For the long link and long name that is 1024 + 1536 = 2560. Where
    // the last piece is not a complete extension the answer is 0, even if a good one lies before
    // it, as with the body that lost its header.
    const struct
    {
        const char *label;
        std::string before;
        std::size_t extensions;
    } cases[] = {
        {"nothing before", "", 0},
        {"another member's data", earlier, 0},
        {"pax header", earlier + pax, pax.size()},
        {"global and pax header", earlier + global + pax, global.size() + pax.size()},
        {"long link target and long name", earlier + longLink + longName, longLink.size() + longName.size()},
        {"a long name's body without its header", earlier + longLink + longName.substr(512), 0},
        {"damaged checksum", earlier + badChecksum, 0},
        {"body shorter than its size", earlier + shortBody, 0},
        {"not whole blocks", earlier + pax + "x", 0},
        {"a member header is no extension", earlier + file("plain", 0), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(extensionHeadersBefore(c.before), c.extensions) << c.label;
}
