/*
 * Strips compression from an archive by running an inner libarchive reader over the source and
 * handing its output to an outer reader, block by block. In read() and failed() the parameter
 * `archive` is the outer reader that asks, while the member `reader` is the inner one. The first
 * read() fetches the single raw header, later calls fetch data.
 */
#include "tools/tar/DecompressedInput.h"

#include <archive_entry.h>

namespace {

la_ssize_t readCallback(archive *archive, void *input, const void **buffer)
{
    return static_cast<ArchiveInput *>(input)->read(archive, buffer);
}

la_int64_t skipCallback(archive *archive, void *input, la_int64_t request)
{
    return static_cast<ArchiveInput *>(input)->skip(archive, request);
}

std::string errorText(archive *reader)
{
    // libarchive gives null when no error text is set, and a std::string must not be built from
    // null.
    const char *text = archive_error_string(reader);
    return text != nullptr ? text : "unknown archive error";
}

} // namespace

std::unique_ptr<DecompressedInput> DecompressedInput::open(ArchiveInput &source, std::string &error)
{
    archive *reader = archive_read_new();
    if (reader == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    // From here on the object owns the reader, so the failing return below frees it through the
    // destructor.
    std::unique_ptr<DecompressedInput> opened(new DecompressedInput(reader));
    // An empty stream is no raw entry but an empty archive, which the tar reader then finds empty.
    archive_read_support_filter_all(reader);
    archive_read_support_format_raw(reader);
    archive_read_support_format_empty(reader);
    if (archive_read_open2(reader, &source, nullptr, readCallback, skipCallback, nullptr) != ARCHIVE_OK) {
        error = errorText(reader);
        return nullptr;
    }
    return opened;
}

DecompressedInput::~DecompressedInput()
{
    archive_read_free(reader);
}

la_ssize_t DecompressedInput::failed(archive *archive)
{
    // Carries the inner reader's error to the outer one. The "%s" keeps percent signs in the text
    // from being taken as a format.
    archive_set_error(archive, archive_errno(reader), "%s", errorText(reader).c_str());
    return -1;
}

la_ssize_t DecompressedInput::read(archive *archive, const void **buffer)
{
    if (!started) {
        started = true;
        archive_entry *entry = nullptr;
        const int result = archive_read_next_header(reader, &entry);
        finished = result == ARCHIVE_EOF;
        if (result < ARCHIVE_WARN)
            return failed(archive);
    }
    // Blocks without bytes are passed over, because a returned 0 means the end of the input to
    // libarchive.
    while (!finished) {
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int result = archive_read_data_block(reader, buffer, &size, &offset);
        finished = result == ARCHIVE_EOF;
        if (result < ARCHIVE_WARN)
            return failed(archive);
        if (!finished && size > 0)
            return static_cast<la_ssize_t>(size);
    }
    return 0;
}

int DecompressedInput::close(std::string &error)
{
    const int result = archive_read_close(reader);
    if (result != ARCHIVE_OK)
        error = errorText(reader);
    return result;
}
