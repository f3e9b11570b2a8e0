#include "app/MainWindow.h"

#include "app/Help.h"
#include "browser/MarkCounts.h"
#include "platform/IResourceLibrary.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QListView>

namespace {

// The controls of template 100.
constexpr int startButtonId = 1;
constexpr int stopButtonId = 2;
constexpr int helpButtonId = 3;
constexpr int catalogueButtonId = 101;
constexpr int outputListId = 102;
constexpr int directoryFieldId = 103;
constexpr int optionsButtonId = 104;

constexpr int catalogueCommand = catalogueButtonId;

constexpr int extractCaptionString = 411;
constexpr int compareCaptionString = 412;

} // namespace

QString startButtonCaption()
{
    return IResourceLibrary::loadString(settings.compare != 0 ? compareCaptionString : extractCaptionString);
}

MainWindow::MainWindow(int templateId)
    : IFrameWindow(templateId), switchHandle(addWindowListEntry("Kobrant", 0)),
      outputLines(control<QListView>(outputListId)), startButton(*this, startButtonId),
      catalogueButton(*this, catalogueButtonId), stopButton(*this, stopButtonId), optionsButton(*this, optionsButtonId),
      helpButton(*this, helpButtonId), directoryField(*this, directoryFieldId), browser(*this)
{
    widget()->setWindowIcon(QApplication::windowIcon());
    centreOnDesktop(*this);
    startButton.disable();
    startButton.setText(startButtonCaption());
    stopButton.disable();
    directoryField.setText(QString::fromLocal8Bit(settings.workingDirectory));
    helpWindow = setUpHelp(*this);
    if (helpAvailable == 0)
        helpButton.disable();
    show();
    setFocus();
}

MainWindow::~MainWindow()
{
    removeWindowListEntry(switchHandle);
}

bool MainWindow::handleCommand(int commandId)
{
    switch (commandId & 0xFFFF) {
    case catalogueCommand:
        showCatalogueBrowser();
        return true;
    default:
        return false;
    }
}

void MainWindow::showCatalogueBrowser()
{
    centreOver(browser, geometry());
    browser.setFocus();
    browser.showModally();
    startButton.enable(markedDirectoryCount != 0 || markedFileCount != 0);
}
