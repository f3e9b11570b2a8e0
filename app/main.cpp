#include "app/CommandLine.h"
#include "app/Startup.h"
#include "platform/system/ProgramDirectory.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The program's icon at each size it was drawn at.
QIcon programIcon()
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/program-icon"));
    for (const QString &file : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(file));
    return icon;
}

// The directory the program was started from; empty when it is gone.
std::string startDirectory()
{
    std::error_code failure;
    const std::filesystem::path directory = std::filesystem::current_path(failure);
    return failure ? std::string() : directory.string();
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the program's directory becomes current, which a relative catalogue name
    // must not follow, and before the application object, which needs a display.
    const CommandLine commandLine = parseCommandLine({argv + 1, argv + argc}, startDirectory());
    switch (commandLine.request) {
    case CommandLine::Request::help:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case CommandLine::Request::version:
        std::fputs(versionText().c_str(), stdout);
        return 0;
    case CommandLine::Request::mistake:
        std::fprintf(stderr, "Kobrant: %s\nTry 'Kobrant --help'.\n", commandLine.mistake.c_str());
        return 2;
    case CommandLine::Request::run:
        break;
    }
    enterProgramDirectory(queryProgramDirectory());
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(kobrant_program_icon);
    QApplication::setWindowIcon(programIcon());
    QApplication::setApplicationName(QStringLiteral("Kobrant"));
    QApplication::setDesktopFileName(QStringLiteral("kobrant"));
    return runKobrant(commandLine.catalogue);
}
