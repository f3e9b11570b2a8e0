#include "app/MainWindow.h"

#include "app/Help.h"
#include "platform/IResourceLibrary.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QListView>

std::atomic<int> helpAvailable{0};

QString startButtonCaption()
{
    return IResourceLibrary::loadString(settings.compare != 0 ? 412 : 411);
}

MainWindow::MainWindow(int templateId)
    : IFrameWindow(templateId), switchHandle(addWindowListEntry("Kobrant", 0)), outputLines(control<QListView>(102)),
      startButton(*this, 1), catalogueButton(*this, 101), stopButton(*this, 2), optionsButton(*this, 104),
      helpButton(*this, 3), directoryField(*this, 103)
{
    widget()->setWindowIcon(QApplication::windowIcon());
    centreOnDesktop(*this);
    startButton.disable();
    startButton.setText(startButtonCaption());
    stopButton.disable();
    directoryField.setText(QString::fromLocal8Bit(settings.workingDirectory));
    if (helpAvailable == 0)
        helpButton.disable();
    show();
    setFocus();
}

MainWindow::~MainWindow()
{
    removeWindowListEntry(switchHandle);
}
