/*
 * Checks the argument vector that buildArchiverArguments makes from the job's settings, a
 * catalogue path and a list file path. A table of cases drives one parameterized test: each case
 * alters a default Settings, and the result is compared piece by piece and again as one text
 * joined by blanks. Separate tests cover a list path with blanks and the switches that spare files
 * already there. The expected order matters throughout: options first, then "-x" or "-d", then
 * "-T" and the list file last.
 */
#include "jobs/ArchiverArguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

const std::string catalogue = "/backup/full.dir";
const std::string listFile = "/tmp/kobrant-Ab12Cd/marked.lst";

struct ArgumentCase
{
    const char *name;
    // Applied to a freshly made Settings, so a case states only where it departs from the
    // defaults; an empty lambda tests the defaults themselves.
    std::function<void(Settings &)> change;
    std::string catalogueFileName;
    std::vector<std::string> pieces;
    // The pieces joined by single blanks. It can't show where one argument ends, as with
    // "/backup/my full.dir", so the vector comparison is the one that proves the boundaries.
    std::string text;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ArgumentCase; a failure then shows the case name instead of raw bytes.
void PrintTo(const ArgumentCase &argumentCase, std::ostream *out)
{
    *out << argumentCase.name;
}

std::string joinedByBlanks(const std::vector<std::string> &pieces)
{
    std::string text;
    // The blank goes in only once the text holds something, so "-E" and "-x" give "-E -x" with no
    // blank at either end.
    for (const std::string &piece : pieces)
        text += (text.empty() ? "" : " ") + piece;
    return text;
}

class ArchiverArgumentsTest : public ::testing::TestWithParam<ArgumentCase>
{};

TEST_P(ArchiverArgumentsTest, GivesThePiecesOfTheArgumentTextInOrder)
{
    const ArgumentCase &argumentCase = GetParam();
    Settings settings;
    argumentCase.change(settings);

    const std::vector<std::string> pieces = buildArchiverArguments(settings, argumentCase.catalogueFileName, listFile);

    EXPECT_EQ(pieces, argumentCase.pieces);
    EXPECT_EQ(joinedByBlanks(pieces), argumentCase.text);
    // Stops the test here on a short vector, because size() - 2 is unsigned and would wrap to a
    // huge index below.
    ASSERT_GE(pieces.size(), 2U);
    EXPECT_EQ(pieces[pieces.size() - 2], "-T");
    EXPECT_EQ(pieces.back(), listFile);
}

// The lambda at the end turns each case name into part of the test name, so names must be unique
// and free of blanks and punctuation. A blocking factor of -1 is expected as 4294967295, its value
// as a 32-bit unsigned number, and not as "-1".
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiverArgumentsTest,
    ::testing::Values(ArgumentCase{"Defaults",
                                   [](Settings &) {},
                                   catalogue,
                                   {"-p", "-pp", "-v", "-D" + catalogue, "-x", "-T", listFile},
                                   "-p -pp -v -D" + catalogue + " -x -T " + listFile},
                      ArgumentCase{"EveryOptionOff",
                                   [](Settings &s) { s.optionP = s.optionPP = s.verbose = s.useCatalogue = 0; },
                                   catalogue,
                                   {"-E", "-x", "-T", listFile},
                                   "-E -x -T " + listFile},
                      ArgumentCase{"BufferedWithCatalogueAddsNothing",
                                   [](Settings &s) { s.optionBuffered = 1; },
                                   catalogue,
                                   {"-p", "-pp", "-v", "-D" + catalogue, "-x", "-T", listFile},
                                   "-p -pp -v -D" + catalogue + " -x -T " + listFile},
                      ArgumentCase{"BufferedWithoutCatalogueFollowsFat",
                                   [](Settings &s) {
                                       s.optionBuffered = 1;
                                       // The buffered option shows as "--buffered" only with the
                                       // catalogue off; in the case before, the same option with
                                       // the catalogue on leaves the vector as it was by default.
                                       s.useCatalogue = 0;
                                       s.optionFat = 1;
                                       s.verbose = 0;
                                   },
                                   catalogue,
                                   {"-p", "-pp", "--fat", "--buffered", "-E", "-x", "-T", listFile},
                                   "-p -pp --fat --buffered -E -x -T " + listFile},
                      ArgumentCase{"BlockingFactor20",
                                   [](Settings &s) { s.blockingFactor = 20; },
                                   catalogue,
                                   {"-p", "-pp", "-v", "-b", "20", "-D" + catalogue, "-x", "-T", listFile},
                                   "-p -pp -v -b 20 -D" + catalogue + " -x -T " + listFile},
                      ArgumentCase{"BlockingFactor8192",
                                   [](Settings &s) { s.blockingFactor = 8192; },
                                   catalogue,
                                   {"-p", "-pp", "-v", "-b", "8192", "-D" + catalogue, "-x", "-T", listFile},
                                   "-p -pp -v -b 8192 -D" + catalogue + " -x -T " + listFile},
                      ArgumentCase{"NegativeBlockingFactorIsUnsigned",
                                   [](Settings &s) { s.blockingFactor = -1; },
                                   catalogue,
                                   {"-p", "-pp", "-v", "-b", "4294967295", "-D" + catalogue, "-x", "-T", listFile},
                                   "-p -pp -v -b 4294967295 -D" + catalogue + " -x -T " + listFile},
                      ArgumentCase{"OnOffValue2CountsAsSet",
                                   [](Settings &s) {
                                       s.optionP = s.optionPP = s.verbose = s.useCatalogue = 0;
                                       // A value of 2 must act like 1: it yields "--fat", and for
                                       // compare it puts "-d" in the place of "-x".
                                       s.optionFat = s.compare = 2;
                                   },
                                   catalogue,
                                   {"--fat", "-E", "-d", "-T", listFile},
                                   "--fat -E -d -T " + listFile},
                      ArgumentCase{"Compare",
                                   [](Settings &s) { s.compare = 1; },
                                   catalogue,
                                   {"-p", "-pp", "-v", "-D" + catalogue, "-d", "-T", listFile},
                                   "-p -pp -v -D" + catalogue + " -d -T " + listFile},
                      ArgumentCase{"CataloguePathWithBlankStaysOneArgument",
                                   [](Settings &) {},
                                   "/backup/my full.dir",
                                   {"-p", "-pp", "-v", "-D/backup/my full.dir", "-x", "-T", listFile},
                                   "-p -pp -v -D/backup/my full.dir -x -T " + listFile}),
    [](const ::testing::TestParamInfo<ArgumentCase> &info) { return std::string(info.param.name); });

// The blanks must neither split the path nor bring quotes into it, since the vector keeps each
// argument whole.
TEST(ArchiverArgumentsListTest, AListPathWithBlanksStaysTheLastArgument)
{
    const std::string spaced = "/tmp/kobrant dir/marked list";
    const std::vector<std::string> pieces = buildArchiverArguments(Settings{}, catalogue, spaced);
    EXPECT_EQ(pieces.back(), spaced);
    EXPECT_EQ(pieces[pieces.size() - 2], "-T");
}

} // namespace

// Keeping the files already there adds its switch before "-x"; a compare writes nothing and
// gets none.
TEST(ArchiverArgumentsListTest, KeepingExistingFilesAddsItsSwitchToAnExtraction)
{
    Settings extract{};
    extract.optionP = extract.optionPP = extract.useCatalogue = 0;
    // With verbose on there is no "-E", although the catalogue is off; the cases above that expect
    // "-E" have both off.
    extract.verbose = 1;
    EXPECT_EQ(buildArchiverArguments(extract, catalogue, listFile, ExistingFiles::keepExisting),
              (std::vector<std::string>{"-v", "--skip-old-files", "-x", "-T", listFile}));
    EXPECT_EQ(buildArchiverArguments(extract, catalogue, listFile, ExistingFiles::keepNewer),
              (std::vector<std::string>{"-v", "--keep-newer-files", "-x", "-T", listFile}));
    // Leaving out the last argument has to mean the same as replace, which adds no switch.
    EXPECT_EQ(buildArchiverArguments(extract, catalogue, listFile, ExistingFiles::replace),
              buildArchiverArguments(extract, catalogue, listFile));
    // Copied from the extraction settings, so that compare is the only difference between the two.
    Settings compare = extract;
    compare.compare = 1;
    EXPECT_EQ(buildArchiverArguments(compare, catalogue, listFile, ExistingFiles::keepNewer),
              buildArchiverArguments(compare, catalogue, listFile));
}
