/*
 * Turns the settings record into bytes and back, and carries those bytes to and from disk. Saving
 * goes through encodeSettings and replaceFile, loading through readRegularFile and decodeSettings.
 * The overloads build on one another: those without arguments supply the global record and the
 * location, those with a location choose the path, and those with a path do the work. Nothing in
 * the file names its fields, so the encoder and the decoder must keep the same order.
 */
#include "settings/SettingsStore.h"

#include "platform/system/FileIo.h"
#include "platform/system/ProgramDirectory.h"

#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>

namespace {

// Must match the numbers that encodeSettings writes ahead of the strings. With 9, the size below
// comes to 11 * 4 + 2 * 4096 = 8236 bytes.
constexpr std::size_t numberCount = 9;
// The most a valid file can hold that is read: the numbers, both lengths and both strings.
constexpr std::size_t maxMeaningfulSize = (numberCount + 2) * 4 + 2 * maxStoredStringLength;

// Shifting, rather than copying memory, gives the same byte order on every machine: 258 becomes 02
// 01 00 00.
void appendNumber(std::string &bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void appendString(std::string &bytes, const std::string &text)
{
    // The zero byte is counted, so "/" is stored with length 2 and an empty text with length 1.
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
        // `position` moves only after a check like this one, so it never passes the size and the
        // unsigned subtraction cannot wrap.
        if (bytes.size() - position < 4)
            return false;
        value = 0;
        // Without the cast to unsigned char, a byte of 0x80 or more would be sign-extended where
        // char is signed, and would set the higher bits too.
        for (int index = 0; index < 4; ++index)
            value |= std::uint32_t(static_cast<unsigned char>(bytes[position + index])) << (8 * index);
        position += 4;
        return true;
    }

    // Keeps the 32 bits as they are, so a negative number survives the round trip: -1 is stored as
    // FF FF FF FF.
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
        // Moves on by the stored length, not by the text's, so the next field is found even when a
        // zero byte comes early: length 5 with "ab", a zero and two more bytes gives "ab" and
        // skips all 5.
        position += length;
        return true;
    }

private:
    // Not a copy: the string must outlive the reader.
    const std::string &bytes;
    std::size_t position = 0;
};

bool fitsStoredString(const std::string &text)
{
    // Strictly less, as the zero byte needs a place too: 4095 bytes fit, 4096 do not.
    return text.size() < maxStoredStringLength;
}

} // namespace

std::string encodeSettings(const Settings &record)
{
    std::string bytes;
    // This is the file's order, not the record's: blockingFactor comes before rewindTape here.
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
    // The chain stops at the first read that fails. The fields go into `decoded`, so a failure
    // halfway cannot leave the caller with a mixture of old and new values.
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
    const SystemResult<std::string> bytes = readRegularFile(path, maxMeaningfulSize);
    if (!bytes.succeeded())
        return SettingsLoad::notOpened;
    // shortRead also covers a bad length or a missing zero byte, not just a file that ends early.
    return decodeSettings(bytes.value, record) ? SettingsLoad::loaded : SettingsLoad::shortRead;
}

SettingsWrite writeSettings(const std::string &path, const Settings &record)
{
    // A full disk or a crash leaves the old settings whole, and a file that could not be opened
    // for writing in place is not replaced either.
    if (!fitsStoredString(record.catalogueMask) || !fitsStoredString(record.workingDirectory))
        return SettingsWrite::writeFailed;
    const std::string bytes = encodeSettings(record);
    switch (replaceFile(path, [&bytes](int descriptor) {
                return writeAll(descriptor, bytes.data(), bytes.size());
            }).outcome) {
    case FileReplace::replaced:
        return SettingsWrite::written;
    case FileReplace::notOpened:
        return SettingsWrite::notOpened;
    case FileReplace::writeFailed:
        break;
    }
    return SettingsWrite::writeFailed;
}

void makeMissingFolders(const std::string &path)
{
    // Starts at 1 to pass over the root's "/". Parents come first: for
    // /home/u/.config/kobrant/Kobrant.ini it tries /home, /home/u, /home/u/.config and
    // /home/u/.config/kobrant. Where a folder exists already, mkdir fails and changes nothing.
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
        // A damaged file does not end the search. It is remembered, though, so a damaged first
        // file followed by an absent second one gives shortRead.
        if (load == SettingsLoad::shortRead)
            result = load;
    }
    return result;
}

SettingsWrite writeSettings(const SettingsLocation &location, const Settings &record)
{
    if (location.writePath.empty())
        return SettingsWrite::notOpened;
    // Has to come first, as the new file is made in the same folder as the one it replaces.
    makeMissingFolders(location.writePath);
    return writeSettings(location.writePath, record);
}

SettingsLocation settingsLocation()
{
    // The environment and the folder's permissions are looked up anew on each call, so a change
    // between loading and saving can change the path.
    return chooseSettingsLocation(programDirectory, isWritableFolder(programDirectory),
                                  userSettingsFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME")));
}

SettingsLoad loadSettings()
{
    return loadSettings(settingsLocation(), settings);
}

void applyDefaultSettings()
{
    // Changes the record in memory only; the file keeps its contents until writeSettings is
    // called.
    settings = Settings{};
}

SettingsWrite writeSettings()
{
    return writeSettings(settingsLocation(), settings);
}
