/*
 * Turns the program's arguments into one TarOptions or one error message. A Parser walks the
 * arguments once, left to right; each one stores a setting or a name, or records a failure, and
 * the first failure ends the walk. Rules that tie several options together are checked only after
 * the walk, so -R may come before -t. The archive's fallback to $TAPE or the default device comes
 * last.
 */
#include "tools/tar/core/CommandLine.h"

#include <charconv>
#include <string_view>

namespace {

constexpr const char *defaultTape = "/dev/nst0";

class Parser
{
public:
    Parser(std::span<const char *const> arguments) : arguments(arguments) {}

    CommandLineResult run(const char *tape)
    {
        // The loop has no step of its own because take() may move next one further through
        // value().
        for (next = 0; next < arguments.size() && error.empty();)
            take(arguments[next++]);
        if (error.empty())
            checkCombination();
        if (!error.empty())
            return {std::nullopt, error};
        // Only a missing -f leaves the name empty here, as checkCombination() refuses -f with an
        // empty name. A $TAPE set to nothing counts as unset.
        if (options.archive.empty())
            options.archive = tape != nullptr && *tape != '\0' ? tape : defaultTape;
        return {options, {}};
    }

private:
    void take(std::string_view argument)
    {
        // A lone "-" and an empty argument are names too.
        if (argument.size() < 2 || argument[0] != '-') {
            options.names.emplace_back(argument);
        } else if (argument == "-x") {
            setMode(TarMode::extract);
        } else if (argument == "-d") {
            setMode(TarMode::compare);
        } else if (argument == "-t") {
            setMode(TarMode::list);
        } else if (argument == "-v") {
            options.verbose = true;
        } else if (argument == "-E") {
            // The later of -v and -E wins.
            options.verbose = false;
        } else if (argument == "-p") {
            options.restorePermissions = true;
        } else if (argument == "-pp") {
            options.restoreOwners = true;
        } else if (argument == "--fat") {
            options.fatNames = true;
        } else if (argument == "--buffered") {
            options.buffered = true;
        } else if (argument == "--skip-old-files") {
            setExistingFiles(ExistingFilePolicy::skipOld);
        } else if (argument == "--keep-newer-files") {
            setExistingFiles(ExistingFilePolicy::keepNewer);
        } else if (argument == "-R") {
            options.blockNumbers = true;
        } else if (argument.starts_with("-b")) {
            setRecordBlocks(value(argument, "-b"));
        } else if (argument.starts_with("-D")) {
            options.catalogue = std::string(value(argument, "-D"));
        } else if (argument.starts_with("-f")) {
            options.archive = std::string(value(argument, "-f"));
            archiveGiven = true;
        } else if (argument.starts_with("-T")) {
            options.listFile = std::string(value(argument, "-T"));
        } else {
            fail("unknown option '" + std::string(argument) + "'");
        }
    }

    // The value of an option, attached ("-Dfile") or in the next argument ("-T file").
    std::string_view value(std::string_view argument, std::string_view option)
    {
        if (argument.size() > option.size())
            return argument.substr(option.size());
        // run() has already stepped past the option, so next is the argument after it. It is taken
        // even when it begins with "-": "-T -v" reads the names from a list file called "-v".
        if (next < arguments.size())
            return arguments[next++];
        fail("option '" + std::string(option) + "' needs a value");
        return {};
    }

    void setMode(TarMode mode)
    {
        // options.mode starts as extract, so without modeGiven a first -t would look like a second
        // mode. Repeating the same mode is accepted.
        if (modeGiven && options.mode != mode)
            fail("only one of -x, -d and -t may be given");
        options.mode = mode;
        modeGiven = true;
    }

    // The two ways of keeping files rule each other out, as in GNU tar, which says so in these words.
    void setExistingFiles(ExistingFilePolicy policy)
    {
        // The starting value replace doubles as "neither option seen yet", since no option sets
        // it.
        if (options.existingFiles != ExistingFilePolicy::replace && options.existingFiles != policy)
            fail("'--keep-newer-files' cannot be used with '--skip-old-files'");
        options.existingFiles = policy;
    }

    void setRecordBlocks(std::string_view text)
    {
        // value() may just have failed and returned an empty text, which is no number to parse.
        if (!error.empty())
            return;
        unsigned blocks = 0;
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), blocks);
        // from_chars stops at the first character that is no digit, so the check of end refuses
        // "20k"; a number too large for unsigned shows up in problem.
        if (text.empty() || problem != std::errc() || end != text.data() + text.size() || blocks > maxRecordBlocks) {
            fail("invalid blocking factor '" + std::string(text) + "' (1 to 8192)");
            return;
        }
        options.recordBlocks = blocks == 0 ? defaultRecordBlocks : blocks;
    }

    void checkCombination()
    {
        if (!modeGiven)
            fail("one of -x, -d and -t must be given");
        else if (options.blockNumbers && options.mode != TarMode::list)
            fail("-R goes with -t only");
        else if ((archiveGiven && options.archive.empty()) || (options.catalogue && options.catalogue->empty()) ||
                 (options.listFile && options.listFile->empty()))
            fail("an empty file name was given");
    }

    void fail(std::string text)
    {
        // The first failure is the one reported; later ones are dropped.
        if (error.empty())
            error = std::move(text);
    }

    std::span<const char *const> arguments;
    std::size_t next = 0;
    TarOptions options;
    bool modeGiven = false;
    bool archiveGiven = false;
    std::string error;
};

} // namespace

CommandLineResult parseCommandLine(std::span<const char *const> arguments, const char *tape)
{
    return Parser(arguments).run(tape);
}

const char *usageText()
{
    return "Usage: TAR.EXE -x|-d|-t [-v|-E] [-p] [-pp] [--fat] [--buffered] [--skip-old-files|--keep-newer-files]"
           " [-b N] [-DCATALOGUE] [-R] [-f ARCHIVE] [-T LISTFILE] [NAME...]";
}
