/*
 * Turns the program's arguments into one CommandLine value and supplies the texts for help and
 * version. The parser walks the arguments once, collecting names and stepping over Qt's options,
 * and only then judges the names. Errors come back as a request with a text; nothing is printed
 * here.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace {

// Qt's own options, which QApplication takes out of the command line, with a value or without.
constexpr std::array qtOptionsWithValue{
    std::string_view("-display"),         std::string_view("-geometry"),
    std::string_view("-platform"),        std::string_view("-platformpluginpath"),
    std::string_view("-platformtheme"),   std::string_view("-plugin"),
    std::string_view("-qwindowgeometry"), std::string_view("-qwindowicon"),
    std::string_view("-qwindowtitle"),    std::string_view("-session"),
    std::string_view("-style"),           std::string_view("-stylesheet"),
};
constexpr std::array qtOptionsWithoutValue{std::string_view("-reverse"), std::string_view("-nograb"),
                                           std::string_view("-dograb"), std::string_view("-widgetcount")};

bool contains(const auto &options, std::string_view name)
{
    return std::find(options.begin(), options.end(), name) != options.end();
}

// The option's name without an attached "=value".
std::string_view optionName(std::string_view argument)
{
    // Without '=', find gives npos and substr keeps the whole argument. The result views the
    // argument's own characters, so it must not outlive them.
    return argument.substr(0, argument.find('='));
}

CommandLine mistake(std::string text)
{
    CommandLine line;
    line.request = CommandLine::Request::mistake;
    line.mistake = std::move(text);
    return line;
}

std::string absoluteName(const std::string &name, const std::string &startDirectory)
{
    const std::filesystem::path path(name);
    // With no start directory a relative name stays relative and is only normalised.
    if (path.is_absolute() || startDirectory.empty())
        return path.lexically_normal().string();
    // Normalising works on the text alone, without the file system: "../old/home.dir" from
    // "/srv/data" becomes "/srv/old/home.dir".
    return (std::filesystem::path(startDirectory) / path).lexically_normal().string();
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &arguments, const std::string &startDirectory)
{
    std::vector<std::string> names;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        // A lone "-" and an empty argument count as names, as does everything after "--".
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
        if (!isOption) {
            names.push_back(argument);
            continue;
        }
        if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            return CommandLine{CommandLine::Request::help, {}, {}};
        else if (argument == "--version")
            return CommandLine{CommandLine::Request::version, {}, {}};
        else if (contains(qtOptionsWithValue, optionName(argument)))
            i += argument.find('=') == std::string::npos ? 1 : 0;
        else if (!contains(qtOptionsWithoutValue, argument))
            return mistake("unknown option " + argument);
    }
    if (names.size() > 1)
        return mistake("only one catalogue can be named, not " + std::to_string(names.size()));
    CommandLine line;
    if (!names.empty()) {
        // An empty catalogue in the result means that none was named, so an empty name must be
        // refused here.
        if (names.front().empty())
            return mistake("the catalogue's name is empty");
        line.catalogue = absoluteName(names.front(), startDirectory);
    }
    return line;
}

std::string usageText()
{
    return "Usage: Kobrant [CATALOGUE]\n"
           "Restores or compares chosen files from a tar archive: mark them in the archive's catalogue,\n"
           "then extract or compare them with the archiver.\n"
           "\n"
           "  CATALOGUE   the catalogue file to load into the catalogue browser at start\n"
           "  -h, --help  show this help and end\n"
           "  --version   show the version and end\n";
}

std::string versionText()
{
    // Joined by literal concatenation, so KOBRANT_VERSION must expand to a string literal.
    return "Kobrant " KOBRANT_VERSION "\n";
}
