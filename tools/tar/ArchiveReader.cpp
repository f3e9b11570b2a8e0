#include "tools/tar/ArchiveReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

namespace {

la_ssize_t readCallback(archive *archive, void *input, const void **buffer)
{
    return static_cast<ArchiveInput *>(input)->read(archive, buffer);
}

la_int64_t skipCallback(archive *archive, void *input, la_int64_t request)
{
    return static_cast<ArchiveInput *>(input)->skip(archive, request);
}

// libarchive takes the names in a pax header for UTF-8 (unless the header says hdrcharset=BINARY)
// and converts them to the locale's character set, UTF-8 here. GNU tar writes a name that is not
// UTF-8 there as it is; the conversion fails and the header comes with a warning, but the entry
// keeps the name's bytes as stored, which is what this program wants. Such a warning is no damage.
// It is told by its text, and only believed when the field it names indeed holds bytes that are no
// UTF-8. A malformed pax header is reported in words of its own, before any conversion.
bool onlyNameNotUtf8(archive *reader, archive_entry *entry)
{
    static constexpr std::string_view conversionFailed = " can't be converted from UTF-8 to current locale.";
    const char *text = archive_error_string(reader);
    if (text == nullptr || !std::string_view(text).ends_with(conversionFailed))
        return false;
    const std::string_view message(text);
    const std::string_view field = message.substr(0, message.size() - conversionFailed.size());
    const auto notUtf8 = [](const char *stored, const char *utf8) { return stored != nullptr && utf8 == nullptr; };
    if (field == "Pathname")
        return notUtf8(archive_entry_pathname(entry), archive_entry_pathname_utf8(entry));
    if (field == "Linkname")
        return notUtf8(archive_entry_hardlink(entry), archive_entry_hardlink_utf8(entry)) ||
               notUtf8(archive_entry_symlink(entry), archive_entry_symlink_utf8(entry));
    if (field == "Uname")
        return notUtf8(archive_entry_uname(entry), archive_entry_uname_utf8(entry));
    if (field == "Gname")
        return notUtf8(archive_entry_gname(entry), archive_entry_gname_utf8(entry));
    return false;
}

} // namespace

std::unique_ptr<ArchiveReader> ArchiveReader::open(ArchiveInput &input, Formats formats, std::string &error)
{
    archive *reader = archive_read_new();
    if (reader == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    std::unique_ptr<ArchiveReader> opened(new ArchiveReader(reader));
    ArchiveInput *source = &input;
    if (formats == Formats::any) {
        opened->decompressed = DecompressedInput::open(input, error);
        if (!opened->decompressed)
            return nullptr;
        source = opened->decompressed.get();
        archive_read_support_format_all(reader);
    } else {
        // Without detection: a seek lands on any member, and detection judges a member's header by
        // stricter rules than reading the header through does (a uid field of letters is no tar to
        // it). plainTarFile has told by detection that the archive's start is a tar, as reading
        // through would have; after that every header is read by the same rules.
        if (archive_read_support_format_tar(reader) != ARCHIVE_OK ||
            archive_read_set_format(reader, ARCHIVE_FORMAT_TAR) != ARCHIVE_OK) {
            error = opened->errorText();
            return nullptr;
        }
    }
    opened->fixed = std::make_unique<FixedHeaderInput>(*source);
    if (archive_read_open2(reader, opened->fixed.get(), nullptr, readCallback, skipCallback, nullptr) != ARCHIVE_OK) {
        error = opened->errorText();
        return nullptr;
    }
    return opened;
}

ArchiveReader::~ArchiveReader()
{
    archive_read_free(reader);
}

std::string ArchiveReader::errorText() const
{
    if (!closeError.empty())
        return closeError;
    const char *text = archive_error_string(reader);
    return text != nullptr ? text : "unknown archive error";
}

int ArchiveReader::nextHeader(archive_entry *&entry)
{
    // A warning's text must be this header's, not one left from before.
    archive_clear_error(reader);
    notices.clear();
    const int result = archive_read_next_header(reader, &entry);
    if (result == ARCHIVE_EOF && fixed->endedInsideLeftOut()) {
        archive_set_error(reader, EINVAL, "Truncated tar archive");
        return ARCHIVE_FATAL;
    }
    if (result == ARCHIVE_OK || result == ARCHIVE_WARN)
        for (HeaderNotice &notice : fixed->noticesBefore(dataOffset()))
            notices.push_back(std::move(notice.text));
    if (result == ARCHIVE_WARN && onlyNameNotUtf8(reader, entry))
        return ARCHIVE_OK;
    return result;
}

std::int64_t ArchiveReader::headerOffset() const
{
    return fixed->sourceOffsetOfHeader(archive_read_header_position(reader));
}

std::int64_t ArchiveReader::dataOffset() const
{
    return fixed->sourceOffsetOfEnd(archive_filter_bytes(reader, 0));
}

int ArchiveReader::close()
{
    const int result = archive_read_close(reader);
    if (!decompressed)
        return result;
    std::string error;
    const int decompressing = decompressed->close(error);
    if (result == ARCHIVE_OK && decompressing != ARCHIVE_OK) {
        closeError = error;
        return decompressing;
    }
    return result;
}

bool plainTarFile(int fd)
{
    struct stat status = {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    OffsetInput input(fd, 0);
    const std::unique_ptr<archive, int (*)(archive *)> reader(archive_read_new(), archive_read_free);
    if (!reader)
        return false;
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    archive_entry *entry = nullptr;
    if (archive_read_open2(reader.get(), &input, nullptr, readCallback, skipCallback, nullptr) != ARCHIVE_OK ||
        archive_read_next_header(reader.get(), &entry) < ARCHIVE_WARN)
        return false;
    return archive_filter_code(reader.get(), 0) == ARCHIVE_FILTER_NONE &&
           (archive_format(reader.get()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
}
