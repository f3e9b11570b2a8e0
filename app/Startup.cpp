#include "app/Startup.h"

#include "app/MainWindow.h"
#include "app/RememberedState.h"
#include "jobs/ListFile.h"
#include "platform/IMessageBox.h"
#include "platform/IResourceLibrary.h"
#include "platform/TerminationSignals.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

constexpr int mainWindowTemplate = 100;
constexpr int noPrivateFolderString = 416;
constexpr int temporaryDirectoryRefusedString = 423;

// The library must be a resource file that holds at least the main window and the strings.
bool loadResourceLibrary()
{
    return IResourceLibrary::load(QStringLiteral("./Kobrant.dll")) &&
           QFile::exists(IResourceLibrary::dialogTemplatePath(mainWindowTemplate)) &&
           !IResourceLibrary::loadString(noPrivateFolderString).isEmpty();
}

// The folder of the list file. It lives here rather than in runKobrant, so that an exit() from
// anywhere still removes it with the program's static objects: Qt ends the program so when the
// X connection breaks (the X server ended, or Ctrl+C under xvfb-run reached the server as well).
std::optional<PrivateFolder> listFileFolder;

void reportUnusableLibrary()
{
    IMessageBox().show(QStringLiteral("Error loading Kobrant.dll!"), IMessageBox::Style::warning);
}

int runMainWindow(const std::string &catalogue)
{
    try {
        MainWindow mainWindow(mainWindowTemplate);
        if (!catalogue.empty())
            mainWindow.openCatalogueAtStart(catalogue);
        const int status = QApplication::exec();
        mainWindow.rememberState();
        saveRememberedState();
        return status;
    } catch (const IResourceError &) {
        reportUnusableLibrary();
        return 1;
    }
}

// Said on standard error, as it does not hold start-up: Kobrant runs on in the directory it took.
void reportRefusedTemporaryDirectory(const PrivateFolder &folder)
{
    if (folder.refusedTemporaryDirectory().empty())
        return;
    const std::string &pattern = folder.triedPattern();
    const std::string used = pattern.substr(0, pattern.rfind('/'));
    const QString text =
        IResourceLibrary::loadString(temporaryDirectoryRefusedString)
            .arg(QString::fromLocal8Bit(folder.refusedTemporaryDirectory()), QString::fromLocal8Bit(used));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

bool ending = false;

} // namespace

bool programIsEnding()
{
    return ending;
}

void closeEveryWindow()
{
    // A window that waits for its job closes when the job ends, and asks nothing then either.
    ending = true;
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (!modal->close())
            break;
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->close();
    }
    ending = false;
}

void enterProgramDirectory(const std::string &directory)
{
    programDirectory = directory;
    // When this fails start-up goes on, and Kobrant.dll is looked for in whatever directory is current.
    std::error_code ignored;
    if (!directory.empty())
        std::filesystem::current_path(directory, ignored);
}

int runKobrant(const std::string &catalogue)
{
    const TerminationSignals terminationSignals([](int) { closeEveryWindow(); });
    if (!loadResourceLibrary()) {
        reportUnusableLibrary();
        return 1;
    }
    // Every job writes its list of names into one fixed file of this folder, which goes at exit.
    listFileFolder.emplace("kobrant");
    reportRefusedTemporaryDirectory(*listFileFolder);
    if (!listFileFolder->isValid()) {
        IMessageBox().show(IResourceLibrary::loadFailureString(noPrivateFolderString, listFileFolder->triedPattern(),
                                                               listFileFolder->failure()),
                           IMessageBox::Style::error);
        listFileFolder.reset();
        return 1;
    }
    listFolderDescriptor = listFileFolder->descriptor();
    if (loadSettings() != SettingsLoad::loaded)
        applyDefaultSettings();
    loadRememberedState();
    const int status = runMainWindow(catalogue);
    listFolderDescriptor = -1;
    listFileFolder.reset();
    return status;
}
