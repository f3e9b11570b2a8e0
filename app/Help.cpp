#include "app/Help.h"

#include <QFile>

namespace {

const QString helpLibrary = QStringLiteral("Kobrant.hlp");
constexpr int helpTable = 1000;
constexpr int helpTitleString = 403;

} // namespace

std::unique_ptr<IHelpWindow> setUpHelp(IFrameWindow &mainWindow)
{
    helpAvailable = 0;
    if (!QFile(helpLibrary).open(QIODevice::ReadOnly))
        return nullptr;
    auto help = std::make_unique<IHelpWindow>(helpTable, mainWindow);
    // A library that opens but is damaged serves no page: the program goes on without help.
    if (!help->addLibraries(helpLibrary))
        return nullptr;
    help->setTitle(helpTitleString);
    helpAvailable = 1;
    return help;
}
