/*
 * Checks the settings record as bytes and as a file. encodeSettings writes nine four-byte numbers
 * and then two strings, each preceded by its length, and decodeSettings must refuse anything
 * incomplete without touching the caller's record. The file tests go through loadSettings and
 * writeSettings on a folder of their own, and check above all that a save either replaces the old
 * file whole or leaves it as it was. One test saves in a child process, so that a limit on file
 * size does not reach the other tests.
 */
#include "settings/SettingsStore.h"

#include "platform/system/PrivateFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the lowest byte first, whatever the machine's own order. The cast to unsigned char
// matters: a byte of 0xFF held as a negative char would otherwise fill the higher bytes with ones.
// at() throws if the four bytes run past the end.
std::uint32_t numberAt(const std::string &bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index)
        value |= std::uint32_t(static_cast<unsigned char>(bytes.at(offset + index))) << (8 * index);
    return value;
}

void putNumberAt(std::string &bytes, std::size_t offset, std::uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        bytes.at(offset + index) = static_cast<char>((value >> (8 * index)) & 0xFF);
}

// The 2 shows whether an on/off value is reduced to 0 or 1, and the -1 whether the sign survives
// being stored as four bytes.
Settings unusualSettings()
{
    Settings record;
    record.useCatalogue = 0;
    record.optionP = 2;
    record.optionPP = 0;
    record.verbose = 0;
    record.compare = 1;
    record.rewindTape = 0;
    record.optionFat = 1;
    record.optionBuffered = 1;
    record.blockingFactor = -1;
    record.catalogueMask = "/srv/catalogues/*.dir";
    record.workingDirectory = "/home/admin/restore here";
    return record;
}

class SettingsFile : public testing::Test
{
protected:
    const PrivateFolder temporary{"kobrant-settings"};
    const std::filesystem::path folder = temporary.folderPath();
    const std::string path = (folder / "Kobrant.ini").string();

    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    void writeBytes(const std::string &bytes) const { writeFile(path, bytes); }
    std::string readBytes() const { return readFile(path); }
};

TEST(SettingsEncoding, DefaultsAreFiftyThreeBytesInFileOrder)
{
    // Nine numbers take 36 bytes, the mask's length 4, the mask 7, the directory's length 4 and
    // the directory 2: 36 + 4 + 7 + 4 + 2 = 53.
    const std::string bytes = encodeSettings(Settings{});
    ASSERT_EQ(bytes.size(), 53u);
    const std::uint32_t expected[] = {1, 1, 1, 1, 0, 0, 1, 0, 0}; // blockingFactor at 20, rewindTape at 24
    for (std::size_t field = 0; field < 9; ++field)
        EXPECT_EQ(numberAt(bytes, field * 4), expected[field]) << "offset " << field * 4;
    EXPECT_EQ(numberAt(bytes, 36), 7u);
    // The stored length counts the closing zero byte: six characters give 7. The explicit count
    // keeps that zero in the expected string, which would otherwise stop before it.
    EXPECT_EQ(bytes.substr(40, 7), std::string("/*.dir\0", 7));
    EXPECT_EQ(numberAt(bytes, 47), 2u);
    EXPECT_EQ(bytes.substr(51, 2), std::string("/\0", 2));
}

TEST(SettingsEncoding, EveryFieldSurvivesARoundTrip)
{
    Settings decoded;
    ASSERT_TRUE(decodeSettings(encodeSettings(unusualSettings()), decoded));
    EXPECT_EQ(decoded, unusualSettings());
    EXPECT_EQ(decoded.optionP, 2) << "an on/off value of 2 is taken as stored";
}

TEST(SettingsEncoding, EveryCutShortOfTheEndIsRejectedAndChangesNothing)
{
    const std::string full = encodeSettings(unusualSettings());
    // Stops one byte short of the full length. The source differs from the defaults, so a decoder
    // that filled in fields before finding the cut would change `record` and fail the second
    // check.
    for (std::size_t length = 0; length < full.size(); ++length) {
        Settings record;
        EXPECT_FALSE(decodeSettings(full.substr(0, length), record)) << "cut at " << length;
        EXPECT_EQ(record, Settings{}) << "cut at " << length;
    }
}

TEST(SettingsEncoding, DamagedLengthsAndStringsAreRejected)
{
    const std::string good = encodeSettings(Settings{});
    struct Damage
    {
        const char *what;
        std::size_t offset;
        std::uint32_t value;
    };
    // The offsets hold for the default record; a longer mask would move the directory's length
    // away from 47. A directory length of 3 asks for one byte more than the two left after offset
    // 51. With the huge length, 40 + 0xFFFFFFFF would wrap round to 39 in 32-bit arithmetic and
    // seem to fit.
    const Damage damages[] = {
        {"mask length 0", 36, 0},
        {"directory length 0", 47, 0},
        {"mask length over the longest", 36, maxStoredStringLength + 1},
        {"mask length huge", 36, 0xFFFFFFFFu},
        {"directory length past the end", 47, 3},
    };
    for (const Damage &damage : damages) {
        std::string bytes = good;
        putNumberAt(bytes, damage.offset, damage.value);
        Settings record;
        EXPECT_FALSE(decodeSettings(bytes, record)) << damage.what;
    }

    std::string noZeroByte = good;
    // Offset 52 is the last byte, the directory's closing zero. The length stays right, so only
    // the check for the zero can refuse this.
    noZeroByte[51 + 1] = 'x';
    Settings record;
    EXPECT_FALSE(decodeSettings(noZeroByte, record)) << "directory without its zero byte";
}

TEST(SettingsEncoding, LongestStoredStringsAndTrailingBytesAreAccepted)
{
    Settings longest;
    // The limit includes the zero byte, so the longest text is one character shorter.
    longest.catalogueMask = std::string(maxStoredStringLength - 1, 'm');
    longest.workingDirectory = std::string(maxStoredStringLength - 1, 'd');
    Settings decoded;
    ASSERT_TRUE(decodeSettings(encodeSettings(longest) + "trailing bytes", decoded));
    EXPECT_EQ(decoded, longest);
}

TEST(SettingsEncoding, TextEndsAtTheFirstZeroByte)
{
    std::string bytes = encodeSettings(Settings{});
    // The stored length remains 7, so the directory is still found at offset 47 although the
    // mask's text now ends after one character.
    bytes[41] = '\0'; // "/\0.dir\0"
    Settings decoded;
    ASSERT_TRUE(decodeSettings(bytes, decoded));
    EXPECT_EQ(decoded.catalogueMask, "/");
}

TEST_F(SettingsFile, MissingFileIsNotOpenedAndCreatesNothing)
{
    Settings record = unusualSettings();
    EXPECT_EQ(loadSettings(path, record), SettingsLoad::notOpened);
    EXPECT_EQ(record, unusualSettings());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SettingsFile, SaveThenLoadGivesEveryFieldBack)
{
    ASSERT_EQ(writeSettings(path, unusualSettings()), SettingsWrite::written);
    Settings record;
    ASSERT_EQ(loadSettings(path, record), SettingsLoad::loaded);
    EXPECT_EQ(record, unusualSettings());
}

TEST_F(SettingsFile, SavingOverALongerFileCutsIt)
{
    // Anything left of the 4000 bytes after the record would go unnoticed by loading, which
    // accepts trailing bytes, so the file itself is compared.
    writeBytes(std::string(4000, 'x'));
    ASSERT_EQ(writeSettings(path, Settings{}), SettingsWrite::written);
    EXPECT_EQ(readBytes(), encodeSettings(Settings{}));
}

TEST_F(SettingsFile, ShortOrHugeFilesAreShortReads)
{
    // 30 bytes end within the 36 bytes of numbers.
    writeBytes(encodeSettings(Settings{}).substr(0, 30));
    Settings record;
    EXPECT_EQ(loadSettings(path, record), SettingsLoad::shortRead);

    // A large file is no error in itself: the record at its start is complete, and the megabyte
    // after it is ignored.
    writeBytes(encodeSettings(unusualSettings()) + std::string(1 << 20, '\xff'));
    EXPECT_EQ(loadSettings(path, record), SettingsLoad::loaded);
    EXPECT_EQ(record, unusualSettings());
}

TEST_F(SettingsFile, ARecordThatWouldNotReadBackIsNotSaved)
{
    ASSERT_EQ(writeSettings(path, unusualSettings()), SettingsWrite::written);
    for (const bool longMask : {true, false}) {
        // With its zero byte such a text needs one byte more than the longest stored string.
        // Loading would reject the file, so the save must be refused before the good one is
        // replaced.
        Settings record;
        (longMask ? record.catalogueMask : record.workingDirectory) = std::string(maxStoredStringLength, 'x');
        EXPECT_EQ(writeSettings(path, record), SettingsWrite::writeFailed) << longMask;
        EXPECT_EQ(readBytes(), encodeSettings(unusualSettings())) << longMask;
    }
}

TEST_F(SettingsFile, UnwritablePlaceIsNotOpened)
{
    // Saving to a plain path does not create the missing folder.
    EXPECT_EQ(writeSettings((folder / "missing" / "Kobrant.ini").string(), Settings{}), SettingsWrite::notOpened);
}

// Runs writeSettings in a child process whose files may grow to `sizeLimit` bytes only, as on a
// disk that fills up during the save.
SettingsWrite writeSettingsWithSizeLimit(const std::string &path, const Settings &record, rlim_t sizeLimit)
{
    // The limit applies to a whole process, and an ordinary user cannot raise the hard limit
    // again, so it is set in a child.
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal would end the child at the limit. Ignored, it lets the write fail
        // with an error that writeSettings can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{sizeLimit, sizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The result travels back as the exit status, which carries eight bits. _exit leaves
        // without running the exit handlers or flushing the buffers copied from the parent.
        _exit(static_cast<int>(writeSettings(path, record)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<SettingsWrite>(WEXITSTATUS(status));
}

std::vector<std::string> fileNames(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST_F(SettingsFile, AFailedSaveKeepsTheOldSettingsAndLeavesNothingBehind)
{
    ASSERT_EQ(writeSettings(path, unusualSettings()), SettingsWrite::written);

    // The default record needs 53 bytes, so a limit of 20 stops the write partway.
    EXPECT_EQ(writeSettingsWithSizeLimit(path, Settings{}, 20), SettingsWrite::writeFailed);

    Settings record;
    EXPECT_EQ(loadSettings(path, record), SettingsLoad::loaded);
    EXPECT_EQ(record, unusualSettings());
    // The list of names would also show a temporary file left behind by the failed save.
    EXPECT_EQ(fileNames(folder), std::vector<std::string>{"Kobrant.ini"});
}

TEST_F(SettingsFile, ASaveReplacesTheFileAndKeepsItsPermissions)
{
    writeBytes("old");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    ASSERT_EQ(writeSettings(path, unusualSettings()), SettingsWrite::written);

    EXPECT_EQ(readBytes(), encodeSettings(unusualSettings()));
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(fileNames(folder), std::vector<std::string>{"Kobrant.ini"});
}

TEST_F(SettingsFile, AFileThatCannotBeOpenedForWritingIsNotReplaced)
{
    // A folder with something in it stands where the file should be, so it can be neither opened
    // for writing nor replaced by a rename.
    std::filesystem::create_directories(folder / "Kobrant.ini" / "inside");
    EXPECT_EQ(writeSettings(path, Settings{}), SettingsWrite::notOpened);
    EXPECT_TRUE(std::filesystem::is_directory(path));

    if (geteuid() != 0) { // root may write any file
        std::filesystem::remove_all(path);
        writeBytes("kept");
        // The folder remains writable, so a new file could still be renamed over this one. The
        // save has to respect the file's own permissions and refuse.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read);
        EXPECT_EQ(writeSettings(path, Settings{}), SettingsWrite::notOpened);
        EXPECT_EQ(readBytes(), "kept");
    }
    EXPECT_EQ(fileNames(folder), std::vector<std::string>{"Kobrant.ini"});
}

} // namespace
