#pragma once

#include <string>
#include <vector>

// What the command line asks the program to do.
struct CommandLine
{
    enum class Request { run, help, version, mistake };

    Request request = Request::run;
    // For run: the catalogue file to load at start, made absolute; empty when none is named.
    std::string catalogue;
    // For mistake: what is wrong with the command line, in one line.
    std::string mistake;
};

// Parses the arguments that follow the program's name. A relative catalogue name is taken
// relative to `startDirectory`, the directory the program was started from. The options that Qt
// takes for itself (-style fusion, -platform offscreen, ...) are let through to it.
CommandLine parseCommandLine(const std::vector<std::string> &arguments, const std::string &startDirectory);

// What --help and --version print.
std::string usageText();
std::string versionText();
