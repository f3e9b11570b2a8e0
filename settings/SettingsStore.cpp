#include "settings/SettingsStore.h"

#include "platform/ProgramDirectory.h"
#include "platform/system/FileIo.h"

#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t numberCount = 9;
// The most a valid file can hold that is read: the numbers, both lengths and both strings.
constexpr std::size_t maxMeaningfulSize = (numberCount + 2) * 4 + 2 * maxStoredStringLength;

void appendNumber(std::string &bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void appendString(std::string &bytes, const std::string &text)
{
    appendNumber(bytes, static_cast<std::uint32_t>(text.size() + 1));
    bytes.append(text);
    bytes.push_back('\0');
}

// Reads the file's fields in order; each read fails once the bytes run out.
class FieldReader
{
public:
    explicit FieldReader(const std::string &bytes) : bytes(bytes) {}

    bool readNumber(std::uint32_t &value)
    {
        if (bytes.size() - position < 4)
            return false;
        value = 0;
        for (int index = 0; index < 4; ++index)
            value |= std::uint32_t(static_cast<unsigned char>(bytes[position + index])) << (8 * index);
        position += 4;
        return true;
    }

    bool readNumber(std::int32_t &value)
    {
        std::uint32_t stored = 0;
        if (!readNumber(stored))
            return false;
        value = static_cast<std::int32_t>(stored);
        return true;
    }

    // A stored string: its length, then that many bytes; the text ends at the first zero byte.
    bool readString(std::string &text)
    {
        std::uint32_t length = 0;
        if (!readNumber(length) || length == 0 || length > maxStoredStringLength)
            return false;
        if (bytes.size() - position < length)
            return false;
        const std::string stored = bytes.substr(position, length);
        const std::string::size_type zero = stored.find('\0');
        if (zero == std::string::npos)
            return false;
        text = stored.substr(0, zero);
        position += length;
        return true;
    }

private:
    const std::string &bytes;
    std::size_t position = 0;
};

bool fitsStoredString(const std::string &text)
{
    return text.size() < maxStoredStringLength;
}

} // namespace

std::string encodeSettings(const Settings &record)
{
    std::string bytes;
    for (std::int32_t value : {record.useCatalogue, record.optionP, record.optionPP, record.verbose, record.compare,
                               record.blockingFactor, record.rewindTape, record.optionFat, record.optionBuffered})
        appendNumber(bytes, static_cast<std::uint32_t>(value));
    appendString(bytes, record.catalogueMask);
    appendString(bytes, record.workingDirectory);
    return bytes;
}

bool decodeSettings(const std::string &bytes, Settings &record)
{
    Settings decoded;
    FieldReader reader(bytes);
    const bool complete = reader.readNumber(decoded.useCatalogue) && reader.readNumber(decoded.optionP) &&
                          reader.readNumber(decoded.optionPP) && reader.readNumber(decoded.verbose) &&
                          reader.readNumber(decoded.compare) && reader.readNumber(decoded.blockingFactor) &&
                          reader.readNumber(decoded.rewindTape) && reader.readNumber(decoded.optionFat) &&
                          reader.readNumber(decoded.optionBuffered) && reader.readString(decoded.catalogueMask) &&
                          reader.readString(decoded.workingDirectory);
    if (complete)
        record = decoded;
    return complete;
}

SettingsLoad loadSettings(const std::string &path, Settings &record)
{
    std::string bytes;
    if (readRegularFile(path, maxMeaningfulSize, bytes) != 0)
        return SettingsLoad::notOpened;
    return decodeSettings(bytes, record) ? SettingsLoad::loaded : SettingsLoad::shortRead;
}

SettingsWrite writeSettings(const std::string &path, const Settings &record)
{
    // The new bytes go into a file of their own beside the old one and replace it only once they
    // are complete on disk, so that a full disk or a crash leaves the old settings whole. The name
    // holds the process id, so two programs saving at once do not write into each other's file.
    // A file that could not be opened for writing in place is not replaced either.
    if (!fitsStoredString(record.catalogueMask) || !fitsStoredString(record.workingDirectory))
        return SettingsWrite::writeFailed;
    struct stat old = {};
    const bool exists = stat(path.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || access(path.c_str(), W_OK) != 0))
        return SettingsWrite::notOpened;
    const std::string temporaryPath = path + ".saving." + std::to_string(getpid());
    const int descriptor = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return SettingsWrite::notOpened;
    if (exists)
        fchmod(descriptor, old.st_mode & 07777);
    const std::string bytes = encodeSettings(record);
    const bool written = writeAll(descriptor, bytes.data(), bytes.size()) && fsync(descriptor) == 0;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed || rename(temporaryPath.c_str(), path.c_str()) != 0) {
        unlink(temporaryPath.c_str());
        return SettingsWrite::writeFailed;
    }
    return SettingsWrite::written;
}

void makeMissingFolders(const std::string &path)
{
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

SettingsLoad loadSettings(const SettingsLocation &location, Settings &record)
{
    SettingsLoad result = SettingsLoad::notOpened;
    for (const std::string &path : location.readPaths) {
        const SettingsLoad load = loadSettings(path, record);
        if (load == SettingsLoad::loaded)
            return load;
        if (load == SettingsLoad::shortRead)
            result = load;
    }
    return result;
}

SettingsWrite writeSettings(const SettingsLocation &location, const Settings &record)
{
    if (location.writePath.empty())
        return SettingsWrite::notOpened;
    makeMissingFolders(location.writePath);
    return writeSettings(location.writePath, record);
}

SettingsLocation settingsLocation()
{
    return chooseSettingsLocation(programDirectory, isWritableFolder(programDirectory),
                                  userSettingsFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME")));
}

SettingsLoad loadSettings()
{
    return loadSettings(settingsLocation(), settings);
}

void applyDefaultSettings()
{
    settings = Settings{};
}

SettingsWrite writeSettings()
{
    return writeSettings(settingsLocation(), settings);
}
