#pragma once

#include "platform/ICheckBox.h"
#include "platform/IEntryField.h"
#include "platform/IFrameWindow.h"
#include "platform/IPushButton.h"
#include "platform/ISelectHandler.h"
#include "platform/ISpinButton.h"

// The options dialog: the archiver's options, the tape rewind and the catalogue file mask of
// `settings`. Built and filled from `settings` over its owner; the caller shows it modally.
// OK takes the values into `settings` and closes, Cancel closes and changes nothing, Save takes
// them and writes Kobrant.ini, and the dialog stays open. Help goes on to the window's default
// processing. The buffered-read option is usable only while the catalogue is not used, as the
// archiver ignores it then.
class OptionsDialog : public IFrameWindow, public ISelectHandler
{
    Q_OBJECT

public:
    static constexpr int templateId = 200;
    // The commands it handles; Help (3) it leaves to the default processing.
    enum Command { ok = 1, cancel = 2, save = 201 };
    static constexpr int largestBlockingFactor = 8192;

    explicit OptionsDialog(IFrameWindow &owner);
    ~OptionsDialog() override;

    // Takes every value that the dialog shows into `settings`; workingDirectory is not on it.
    void takeValues();

    // The controls, declared in the order in which the template's controls are bound to settings.
    ICheckBox catalogueBox;
    ICheckBox permissionsBox;
    ICheckBox ownersBox;
    ICheckBox verboseBox;
    ICheckBox compareBox;
    ICheckBox rewindBox;
    ICheckBox bufferedBox;
    ICheckBox fatBox;
    IEntryField maskField;
    IPushButton helpButton;
    ISpinButton blockingFactorButton;

protected:
    bool handleCommand(int commandId) override;
    void selected(ICheckBox &checkBox) override;

private:
    void fill();
    void enableBuffered();
};

// The Save command: takes the dialog's values into `settings`, writes Kobrant.ini and reports
// in a message box owned by the dialog: saved, not written completely, or not opened.
void saveSettings(OptionsDialog &dialog);
