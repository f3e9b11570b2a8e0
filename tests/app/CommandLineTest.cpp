/*
 * Checks how the program's arguments are understood and what it answers on the terminal. The first
 * two tests call parseCommandLine directly with a made-up starting folder. The last runs the built
 * program through the shell and compares its exit status, standard output and standard error.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

using Request = CommandLine::Request;

TEST(ProgramCommandLine, ParsesTheArguments)
{
    struct Case
    {
        std::vector<std::string> arguments;
        Request request;
        std::string catalogue;
    };
    // Relative names are resolved against the starting folder, so "../cat/./home.dir" from
    // /start/here gives /start/cat/home.dir. After "--" a leading dash belongs to the name. An
    // unknown option wins over a later --help, while --help wins over a catalogue named before it.
    const Case cases[] = {
        {{}, Request::run, ""},
        {{"home.dir"}, Request::run, "/start/here/home.dir"},
        {{"../cat/./home.dir"}, Request::run, "/start/cat/home.dir"},
        {{"/srv/catalogues/home.dir"}, Request::run, "/srv/catalogues/home.dir"},
        {{"--", "-odd.dir"}, Request::run, "/start/here/-odd.dir"},
        {{"-"}, Request::run, "/start/here/-"},
        {{"-style", "fusion", "home.dir"}, Request::run, "/start/here/home.dir"}, // Qt's own, with a value
        {{"-platform=offscreen", "-reverse"}, Request::run, ""},
        {{"--help"}, Request::help, ""},
        {{"home.dir", "-h"}, Request::help, ""},
        {{"--version", "a", "b"}, Request::version, ""},
        {{"--bogus", "--help"}, Request::mistake, ""},
        {{"-x"}, Request::mistake, ""},
        {{"a.dir", "b.dir"}, Request::mistake, ""},
        {{"a.dir", "--", "b.dir"}, Request::mistake, ""},
        {{""}, Request::mistake, ""},
    };
    for (const Case &c : cases) {
        std::string shown;
        // The brackets make an empty argument visible in a failure message, as [].
        for (const std::string &argument : c.arguments)
            shown += "[" + argument + "]";
        const CommandLine line = parseCommandLine(c.arguments, "/start/here");
        EXPECT_EQ(line.request, c.request) << shown;
        EXPECT_EQ(line.catalogue, c.catalogue) << shown;
        // The text of the mistake must be there exactly when the request is a mistake.
        EXPECT_EQ(line.mistake.empty(), c.request != Request::mistake) << shown;
    }
}

TEST(ProgramCommandLine, NamesTheMistake)
{
    EXPECT_EQ(parseCommandLine({"--bogus"}, "/").mistake, "unknown option --bogus");
    // All the names are counted, not just the first one too many.
    EXPECT_EQ(parseCommandLine({"a", "b", "c"}, "/").mistake, "only one catalogue can be named, not 3");
}

struct Answer
{
    // Stays -1 when the pipe cannot be opened, and is -1 again when the shell did not exit
    // normally, so it never looks like a real exit status.
    int status = -1;
    std::string output;
    std::string errors;
};

// Runs the built program with `arguments` where no display can be reached and no resource
// library is current: what it prints comes before either is needed.
Answer runProgram(const std::string &arguments)
{
    // The pipe carries standard output only, so standard error goes by way of a file.
    const std::string errors = ::testing::TempDir() + "kobrant-command-line-errors";
    // The shell splits `arguments` at spaces, so "a.dir b.dir" reaches the program as two
    // arguments.
    const std::string command = "cd / && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '" KOBRANT_PROGRAM_DIR
                                "/Kobrant' " +
                                arguments + " 2>'" + errors + "'";
    Answer answer;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return answer;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        answer.output.append(buffer.data(), got);
    // Waits for the command to end, so the file of errors is complete before it is read.
    const int status = ::pclose(pipe);
    answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE *file = std::fopen(errors.c_str(), "r")) {
        while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file))
            answer.errors.append(buffer.data(), got);
        std::fclose(file);
    }
    std::remove(errors.c_str());
    return answer;
}

TEST(ProgramCommandLine, TheProgramAnswersOnTheTerminalWithoutADisplay)
{
    const Answer help = runProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, usageText());
    // The usage names the catalogue and every option that the command line takes.
    EXPECT_TRUE(help.output.starts_with("Usage: Kobrant [CATALOGUE]\n")) << help.output;
    // The line break and two spaces in front make the item match only at the start of an indented
    // line, not within a sentence.
    for (const std::string item : {"CATALOGUE ", "-h, --help ", "--version "})
        EXPECT_NE(help.output.find("\n  " + item), std::string::npos) << item << "\n" << help.output;
    EXPECT_EQ(help.errors, "");

    const Answer version = runProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "Kobrant " KOBRANT_VERSION "\n") << "the project's version";

    const Answer unknown = runProgram("--bogus");
    // A mistake gives status 2 and speaks on standard error alone.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.output, "");
    EXPECT_EQ(unknown.errors, "Kobrant: unknown option --bogus\nTry 'Kobrant --help'.\n");

    const Answer two = runProgram("a.dir b.dir");
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.errors.find("only one catalogue"), std::string::npos) << two.errors;
}

} // namespace
