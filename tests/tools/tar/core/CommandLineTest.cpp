/*
 * Runs parseCommandLine() on argument lists and looks at either the options or the error text it
 * returns. A result holds options only when the whole command line was accepted; a refused one has
 * no options and a message that is not empty. The accepted cases fix the defaults, the ways a
 * value may be attached and which source of the archive name wins. The last test gathers refused
 * combinations in a table.
 */
#include "tools/tar/core/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The arguments start with the first option, without a program name. A null tape means that no
// tape was named from outside the command line.
CommandLineResult parse(std::vector<const char *> arguments, const char *tape = nullptr)
{
    return parseCommandLine(arguments, tape);
}

TEST(CommandLine, TakesWhatKobrantPasses)
{
    // The value of -D is attached and holds a blank, which must survive as part of the name, while
    // -b and -T take their value from the next argument. Both -p and -pp are given, and both
    // permissions and owners are then to be restored.
    const auto result = parse({"-p", "-pp", "--fat", "-v", "-b", "64", "-D/tmp/my cat.dir", "-x", "-T", "/tmp/k/list"});
    // Stops the test here on a refusal, since the next line dereferences the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(result.options) << result.error;
    const TarOptions &options = *result.options;
    EXPECT_EQ(options.mode, TarMode::extract);
    EXPECT_TRUE(options.restorePermissions);
    EXPECT_TRUE(options.restoreOwners);
    EXPECT_TRUE(options.fatNames);
    EXPECT_FALSE(options.buffered);
    EXPECT_TRUE(options.verbose);
    EXPECT_EQ(options.recordBlocks, 64u);
    EXPECT_EQ(options.catalogue, "/tmp/my cat.dir");
    EXPECT_EQ(options.listFile, "/tmp/k/list");
    EXPECT_TRUE(options.names.empty());
}

TEST(CommandLine, ShortestArgumentsMeanQuietExtractFromTheDefaultTape)
{
    // Whatever is not given must come out as its default: 20 blocks to a record, /dev/nst0 and no
    // catalogue.
    const auto result = parse({"-E", "-x", "-T", "list"});
    ASSERT_TRUE(result.options);
    EXPECT_FALSE(result.options->verbose);
    EXPECT_FALSE(result.options->restorePermissions);
    EXPECT_EQ(result.options->recordBlocks, 20u);
    EXPECT_EQ(result.options->archive, "/dev/nst0");
    EXPECT_FALSE(result.options->catalogue);
}

TEST(CommandLine, ArchiveComesFromOptionThenTapeThenDefault)
{
    EXPECT_EQ(parse({"-t"}, "/dev/st1").options->archive, "/dev/st1");
    EXPECT_EQ(parse({"-t", "-f", "a.tar"}, "/dev/st1").options->archive, "a.tar");
    EXPECT_EQ(parse({"-t", "-fa.tar"}).options->archive, "a.tar");
    // An empty tape name counts as none, so the default device is used rather than an archive with
    // an empty name.
    EXPECT_EQ(parse({"-t"}, "").options->archive, "/dev/nst0");
}

TEST(CommandLine, ModesAndListing)
{
    EXPECT_EQ(parse({"-d", "-T", "l"}).options->mode, TarMode::compare);
    const auto listing = parse({"-t", "-R"});
    ASSERT_TRUE(listing.options);
    EXPECT_EQ(listing.options->mode, TarMode::list);
    EXPECT_TRUE(listing.options->blockNumbers);
    // The same mode given twice is accepted; only two different modes are refused, as "-x -d" in
    // RefusesWrongArguments.
    EXPECT_EQ(parse({"-x", "-x"}).options->mode, TarMode::extract);
}

TEST(CommandLine, NamesAfterTheOptionsAreProcessedToo)
{
    // A lone "-" is a name and not an option, and names keep the order in which they were given.
    const auto result = parse({"-x", "src/a.c", "-", "docs"});
    ASSERT_TRUE(result.options);
    EXPECT_EQ(result.options->names, (std::vector<std::string>{"src/a.c", "-", "docs"}));
}

TEST(CommandLine, BlockingFactor)
{
    // 8192 is the largest factor taken, as 8193 is refused further down. A factor of 0 is no error
    // but means the default of 20.
    const struct
    {
        const char *value;
        unsigned blocks;
    } cases[] = {{"1", 1}, {"20", 20}, {"8192", 8192}, {"0", 20}};
    for (const auto &c : cases) {
        const auto result = parse({"-x", "-b", c.value});
        ASSERT_TRUE(result.options) << c.value;
        EXPECT_EQ(result.options->recordBlocks, c.blocks) << c.value;
    }
}

TEST(CommandLine, FilesAlreadyThereAreReplacedUnlessASwitchKeepsThem)
{
    EXPECT_EQ(parse({"-x", "-T", "list"}).options->existingFiles, ExistingFilePolicy::replace);
    EXPECT_EQ(parse({"-v", "--skip-old-files", "-x", "-T", "list"}).options->existingFiles,
              ExistingFilePolicy::skipOld);
    EXPECT_EQ(parse({"--keep-newer-files", "--keep-newer-files", "-x"}).options->existingFiles,
              ExistingFilePolicy::keepNewer);
    // The message names the later switch first. Its wording is fixed for this order only; for the
    // reverse order RefusesWrongArguments asks just for a refusal.
    EXPECT_EQ(parse({"-x", "--skip-old-files", "--keep-newer-files"}).error,
              "'--keep-newer-files' cannot be used with '--skip-old-files'");
}

TEST(CommandLine, RefusesWrongArguments)
{
    // From the third row on, the extract mode is there as well, so that a refusal comes from the
    // other arguments and not from a missing mode. "-xv" shows that single-letter options cannot
    // be joined into one argument.
    const std::vector<std::vector<const char *>> cases = {
        {},                         // no mode
        {"-v"},                     // still no mode
        {"-x", "-d"},               // two modes
        {"-x", "-b", "8193"},       // record too large
        {"-x", "-b", "4294967295"}, // a negative factor from a hand-made settings file
        {"-x", "-b", "-1"},
        {"-x", "-b", "12x"},
        {"-x", "-b"}, // value missing
        {"-x", "-T"},
        {"-x", "-D"},
        {"-x", "-f", ""}, // empty names
        {"-x", "-T", ""},
        {"-x", "-R"},     // block numbers are for listings
        {"-x", "--fast"}, // unknown options
        {"-x", "-ppp"},
        {"-xv"},
        {"-x", "--skip-old-files", "--keep-newer-files"}, // two ways of keeping files
        {"-x", "--keep-newer-files", "--skip-old-files"},
    };
    for (const auto &arguments : cases) {
        const auto result = parse(arguments);
        EXPECT_FALSE(result.options) << (arguments.empty() ? "(none)" : arguments.back());
        EXPECT_FALSE(result.error.empty());
    }
}

} // namespace
