#pragma once

#include "platform/IEntryField.h"
#include "platform/IFrameWindow.h"
#include "platform/IListBox.h"
#include "platform/IPushButton.h"
#include "platform/WindowList.h"

// The window the program opens at start: the archiver's output, the directory in which the
// archiver runs, and the buttons that start and stop a job, open the catalogue browser and
// the options dialog, and give help.
class MainWindow : public IFrameWindow
{
    Q_OBJECT

public:
    explicit MainWindow(int templateId);
    ~MainWindow() override;

    // The window's own entry in the window list.
    const SwitchHandle switchHandle;
    IListBox outputList;
    IPushButton startButton;
    IPushButton catalogueButton;
    IPushButton stopButton;
    IPushButton optionsButton;
    IPushButton helpButton;
    IEntryField directoryField;
};

// The caption of the Start button for the current settings: compare or extract.
QString startButtonCaption();
