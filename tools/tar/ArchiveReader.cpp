#include "tools/tar/ArchiveReader.h"

namespace {

la_ssize_t readCallback(archive *archive, void *input, const void **buffer)
{
    return static_cast<ArchiveInput *>(input)->read(archive, buffer);
}

la_int64_t skipCallback(archive *archive, void *input, la_int64_t request)
{
    return static_cast<ArchiveInput *>(input)->skip(archive, request);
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
    if (formats == Formats::any) {
        archive_read_support_filter_all(reader);
        archive_read_support_format_all(reader);
    } else {
        archive_read_support_format_tar(reader);
    }
    if (archive_read_open2(reader, &input, nullptr, readCallback, skipCallback, nullptr) != ARCHIVE_OK) {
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
    const char *text = archive_error_string(reader);
    return text != nullptr ? text : "unknown archive error";
}
