#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A member as its headers describe it, without its data.
struct ScannedMember
{
    std::string name;                          // as the archive holds it, after long-name headers
    std::optional<std::string> hardLinkTarget; // as stored, for a hard link
    char type = '0';                           // the type flag of its last header
    // Its pax header holds text that is not ASCII, which libarchive converts from UTF-8: the name and
    // link target here are as stored, and only libarchive can tell what they become.
    bool convertedText = false;
    std::int64_t firstHeader = 0; // byte offset of its first header (an extension's)
    std::int64_t nextHeader = 0;  // byte offset of the header after its data
};

// Follows the headers of an uncompressed tar archive of known size from its start, past the data,
// as a reader that seeks would: it asks for a header block or an extension header's body at a time
// and does no reading of its own. It knows ustar and GNU headers, pax extended headers ('x') with
// the common records and GNU long names and link targets ('L', 'K'), in the way libarchive reads
// them; anything else makes it unsure (a global header, a sparse or multivolume member, base-256
// numbers, a damaged header, a pax record that could change how the member is read, an archive cut
// short), and then the archive has to be read through by a reader that knows it all.
class HeaderScanner
{
public:
    enum class Step {
        more,   // wants the next bytes
        member, // a member's headers are complete: see member()
        end,    // the archive's end: an end block or the end of the file at a header
        unsure, // the scan cannot go on safely: see reason()
    };

    explicit HeaderScanner(std::int64_t archiveSize);

    // Where the wanted bytes lie: a header block or an extension's body, padded to whole blocks.
    // The length is cut to what the archive holds, and 0 once the scan has ended.
    std::int64_t wantedOffset() const { return offset; }
    std::size_t wantedLength() const;

    // Takes the bytes read at wantedOffset(), wantedLength() of them unless the file got shorter.
    Step take(std::string_view bytes);

    const ScannedMember &member() const { return current; }
    const std::string &reason() const { return why; }

private:
    enum class Extension { none, pax, longName, longLink };

    Step takeHeader(std::string_view block);
    Step takeBody(std::string_view body);
    Step takeMemberHeader(std::string_view block, char type, std::int64_t size);
    bool readPax(std::string_view body);
    Step unsure(std::string text);
    void clearExtensions();

    std::int64_t archiveSize;
    std::int64_t offset = 0;
    bool finished = false;

    // The member whose headers are being read.
    Extension pendingBody = Extension::none;
    std::size_t bodySize = 0;
    std::optional<std::string> longName, longLink, paxPath, paxLinkPath;
    std::optional<std::int64_t> paxSize;
    bool paxConverted = false;
    bool seenPax = false;
    bool atFirstHeader = true;

    ScannedMember current;
    std::string why;
};

// The sum of a 512-byte block's bytes, each taken as unsigned, as a header's checksum counts them.
std::int64_t unsignedByteSum(std::string_view block);

// How many bytes at the end of `before` are extension headers that end exactly where it ends: pax
// extended and global headers ('x', 'g') and GNU long names and link targets ('L', 'K'), each a
// header block and its body padded to whole blocks, one right after the other. `before` holds whole
// blocks that lie just before a header; 0 when no extension header ends there. So the first header
// of a member is found from a later one of its headers, as far back as `before` reaches.
std::size_t extensionHeadersBefore(std::string_view before);
