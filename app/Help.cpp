#include "app/Help.h"

#include "platform/system/FileIo.h"

namespace {

const char helpLibrary[] = "Kobrant.hlp";
constexpr int helpTable = 1000;
constexpr int helpTitleString = 403;

} // namespace

std::unique_ptr<IHelpWindow> setUpHelp(IFrameWindow &mainWindow)
{
    helpAvailable = 0;
    if (!openRegularFile(helpLibrary).succeeded())
        return nullptr;
    auto help = std::make_unique<IHelpWindow>(helpTable, mainWindow);
    // A library that opens but is damaged serves no page: the program goes on without help.
    if (!help->addLibraries(QString::fromLatin1(helpLibrary)))
        return nullptr;
    help->setTitle(helpTitleString);
    helpAvailable = 1;
    return help;
}
