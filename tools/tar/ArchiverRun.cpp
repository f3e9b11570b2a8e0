#include "tools/tar/ArchiverRun.h"

#include "catalogue/ArchiverWords.h"
#include "platform/system/ErrorText.h"
#include "platform/system/UniqueFd.h"
#include "tools/tar/ArchiveReader.h"
#include "tools/tar/ArchiveScan.h"
#include "tools/tar/CatalogueSeek.h"
#include "tools/tar/Comparer.h"
#include "tools/tar/Extractor.h"
#include "tools/tar/Lister.h"
#include "tools/tar/MemberRun.h"
#include "tools/tar/ReadAheadInput.h"
#include "tools/tar/ReadReporter.h"
#include "tools/tar/core/NameList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// The names to process, or none when every member is meant. False when the list file cannot be read.
bool readNames(const TarOptions &options, Reporter &reporter, std::optional<NameList> &names)
{
    if (!options.listFile && options.names.empty())
        return true;
    names.emplace();
    if (options.listFile) {
        std::ifstream file(*options.listFile, std::ios::binary);
        if (!file) {
            reporter.memberMessage(*options.listFile, failureText("Cannot open", errno));
            return false;
        }
        names->read(file);
        if (file.bad()) {
            reporter.memberMessage(*options.listFile, "Read error");
            return false;
        }
    }
    for (const std::string &name : options.names)
        names->add(name);
    return true;
}

UniqueFd openArchive(const std::string &path)
{
    if (path == "-")
        return UniqueFd(::dup(STDIN_FILENO));
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

// The input that reads the archive from where its descriptor stands. A regular file is read with
// skips over the data that is not needed, unless the read-ahead buffer was asked for: that one reads
// on without a break, as it is meant to keep a tape streaming.
std::unique_ptr<ArchiveInput> sequentialInput(const TarOptions &options, int fd)
{
    const std::size_t recordSize = std::size_t(options.recordBlocks) * 512;
    if (options.buffered && !options.catalogue)
        return std::make_unique<ReadAheadInput>(fd, recordSize);
    struct stat status = {};
    const off_t position = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : -1;
    if (position >= 0)
        return std::make_unique<OffsetInput>(fd, position);
    return std::make_unique<RecordInput>(fd, recordSize);
}

// Reports what closing the reader says: a decompressing program, for one, tells its failure only then.
void closeReader(ArchiveReader &reader, Reporter &reporter)
{
    const int result = reader.close();
    if (result == ARCHIVE_OK)
        return;
    reporter.message(reader.errorText());
    reporter.fail(result == ARCHIVE_WARN ? 1 : 2);
}

// Reads the whole archive from its start, as a stream. A file that holds an uncompressed tar from its
// start is read as one, so that its data can be skipped; anything else may need decompressing.
void readSequentially(const TarOptions &options, int fd, MemberRun &run, Reporter &reporter)
{
    const bool plainTar = ::lseek(fd, 0, SEEK_CUR) == 0 && plainTarFile(fd);
    const std::unique_ptr<ArchiveInput> input = sequentialInput(options, fd);
    std::string error;
    const auto reader =
        ArchiveReader::open(*input, plainTar ? ArchiveReader::Formats::plainTar : ArchiveReader::Formats::any, error);
    if (!reader) {
        reporter.memberMessage(options.archive, error);
        reporter.fail(2);
        return;
    }
    run.readAll(*reader);
    closeReader(*reader, reporter);
}

// Reads the members of each stretch with a reader of its own that starts at the stretch's first header.
void readStretches(const std::vector<MemberStretch> &stretches, int fd, MemberRun &run, Reporter &reporter)
{
    for (const MemberStretch &stretch : stretches) {
        OffsetInput input(fd, stretch.offset);
        std::string error;
        const auto reader = ArchiveReader::open(input, ArchiveReader::Formats::plainTar, error);
        if (!reader) {
            reporter.message(error);
            reporter.fail(2);
            return;
        }
        bool read = true;
        for (std::size_t i = 0; i < stretch.count && read; ++i)
            read = run.readOne(*reader, stretch.offset);
        closeReader(*reader, reporter);
        if (!read)
            return;
    }
}

// Where the selected members lie, when that can be known without reading the archive through: from
// the catalogue, or else, in an archive file, from its headers alone. The read-ahead buffer asks for
// reading through.
std::optional<std::vector<MemberStretch>> plannedStretches(const TarOptions &options, int fd, const NameList &names,
                                                           Reporter &reporter)
{
    if (!options.catalogue)
        return options.buffered ? std::nullopt : ArchiveScan(fd, names).plan();
    const std::optional<std::vector<std::int64_t>> offsets =
        CatalogueSeek(fd, names, reporter).plan(*options.catalogue);
    if (!offsets)
        return std::nullopt;
    std::vector<MemberStretch> stretches;
    stretches.reserve(offsets->size());
    for (const std::int64_t offset : *offsets)
        stretches.push_back({offset, 1});
    return stretches;
}

std::unique_ptr<MemberHandler> makeHandler(const TarOptions &options, Reporter &reporter)
{
    switch (options.mode) {
    case TarMode::list:
        return std::make_unique<Lister>(options.blockNumbers, reporter);
    case TarMode::compare:
        return std::make_unique<Comparer>(reporter);
    case TarMode::extract:
        break;
    }
    auto extractor = std::make_unique<Extractor>(options, reporter);
    if (!extractor->ready()) {
        reporter.message(failureText("Cannot open the current directory", errno));
        return nullptr;
    }
    return extractor;
}

// Reads the selected members, with a report of how far the archive is read every second while the
// environment asks for one.
void readAndReport(const TarOptions &options, int fd, std::optional<NameList> &names, MemberHandler &handler,
                   Reporter &reporter)
{
    const char *report = std::getenv(archiverWords::readReportVariable);
    std::optional<ReadReporter> readReporter;
    if (report != nullptr && std::string_view(report) == "1")
        readReporter.emplace(reporter);
    MemberRun run(options, names ? &*names : nullptr, handler, reporter);
    std::optional<std::vector<MemberStretch>> stretches;
    if (names)
        stretches = plannedStretches(options, fd, *names, reporter);
    if (stretches)
        readStretches(*stretches, fd, run, reporter);
    else
        readSequentially(options, fd, run, reporter);
    handler.finish();
}

} // namespace

int runArchiver(const TarOptions &options, Reporter &reporter)
{
    std::optional<NameList> names;
    if (!readNames(options, reporter, names))
        return 2;
    const UniqueFd archiveFd = openArchive(options.archive);
    if (!archiveFd.valid()) {
        reporter.memberMessage(options.archive, failureText("Cannot open", errno));
        return 2;
    }
    const std::unique_ptr<MemberHandler> handler = makeHandler(options, reporter);
    if (!handler)
        return 2;
    readAndReport(options, archiveFd.get(), names, *handler, reporter);

    if (names) {
        for (const std::string &name : names->unmatchedNames()) {
            reporter.memberMessage(name, "Not found in archive");
            reporter.fail(1);
        }
    }
    if (const int writeError = reporter.flush(); writeError != 0) {
        reporter.message(failureText("Cannot write the output", writeError));
        reporter.fail(2);
    }
    return reporter.result();
}
