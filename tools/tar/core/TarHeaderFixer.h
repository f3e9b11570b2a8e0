#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A header that GNU tar reads otherwise than libarchive does, told while the archive is read.
struct HeaderNotice
{
    std::int64_t offset = 0; // byte offset of the extension header's body that holds it
    std::string text;        // in GNU tar's words, the value escaped
};

// Follows an uncompressed tar stream from a header on, block by block and past the data, the way
// libarchive's tar reader does, and changes the few headers that GNU tar reads otherwise, so that
// libarchive reads them as GNU tar does:
// - a volume label ('V') is dropped with its data, which libarchive would take for the next header;
// - an old GNU sparse member ('S') without a sparse map becomes one of size 0, and its data is dropped;
// - a pax record whose time, id or size GNU tar finds malformed or out of range is renamed to a key
//   that libarchive ignores, so that the header's own value stands, and a notice tells of it.
// It does no reading of its own: it asks for a header block, an extension header's body or a count of
// data bytes to pass or drop. Where the stream holds what it does not follow as libarchive would (no
// tar, the archive's end, a repeated extension header), it passes the rest unchanged.
class TarHeaderFixer
{
public:
    enum class Want {
        block, // a header block: takeUnit with 512 bytes
        body,  // an extension header's body, padded to whole blocks: takeUnit with wantedLength() bytes
        data,  // wantedLength() bytes to pass unchanged: passed()
        drop,  // wantedLength() bytes to leave out: passed()
        rest,  // everything from here on, unchanged
    };
    enum class Verdict { keep, drop };

    explicit TarHeaderFixer(std::int64_t startOffset = 0) : position(startOffset) {}

    Want want() const { return wanted; }
    std::int64_t wantedLength() const;
    // The stream offset of what is wanted.
    std::int64_t offset() const { return position; }

    // Takes the wanted block or body, which may be changed in place; drop: leave it out.
    Verdict takeUnit(std::span<char> unit);
    // So many bytes of the wanted data were passed or dropped.
    void passed(std::int64_t count);
    // The end of the stream came before what is wanted.
    void ended() { wanted = Want::rest; }

    // The notices gathered since the last call.
    std::vector<HeaderNotice> takeNotices();

private:
    enum class Body { pax, longName, other };

    Verdict takeHeader(std::span<char> block);
    void takeMemberHeader(std::span<char> block);
    void takePax(std::span<char> body);
    void startData(std::int64_t count, Want kind);

    Want wanted = Want::block;
    std::int64_t position;
    std::int64_t left = 0; // bytes of the wanted body or data
    Body body = Body::other;
    bool atStart = true;    // the first block decides whether this is tar at all
    bool paxFormat = false; // libarchive's reading of hard links' sizes follows the last format it saw
    bool seenPax = false, seenLongName = false, seenLongLink = false;
    int extensionHeaders = 0; // of the member being read
    std::optional<std::int64_t> paxSize;
    bool nameEndsInSlash = false;           // one of the names given to the member so far does
    std::optional<std::int64_t> sparseData; // the data that follows the sparse map's extension blocks
    std::vector<HeaderNotice> notices;
};

// A number field of a header as libarchive's tar reader takes it: base-256 when the first byte's top
// bit is set, else octal after blanks, with a sign, up to the first byte that is no digit; clamped to
// the 64-bit range.
std::int64_t headerNumber(std::string_view field);

// What GNU tar says of a pax record's value: empty when it takes the value, or the key is not one of
// the times, ids and size that it checks.
std::string paxValueProblem(std::string_view key, std::string_view value);

// The records of a pax extended header's body as libarchive parses them, up to the first one that it
// cannot parse (where it stops): each record's key and value, and where its key starts in the body.
struct PaxRecord
{
    std::string_view key;
    std::string_view value;
    std::size_t keyOffset = 0;
};
std::vector<PaxRecord> paxRecords(std::string_view body);
