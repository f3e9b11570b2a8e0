/*
 * Moves the archiver's options between the global `settings` and the controls of a dialog. The
 * constructor fills the controls first and only then listens to the catalogue box, whose state
 * decides whether the buffered box can be used. From then on the controls hold the user's changes,
 * and `settings` stays as it was until OK or Save calls takeValues. Save also writes the settings
 * out and leaves the dialog open.
 */
#include "jobs/OptionsDialog.h"

#include "platform/IHelpWindow.h"
#include "platform/IMessageBox.h"
#include "platform/IResourceLibrary.h"
#include "settings/SettingsStore.h"

namespace {

constexpr int writeFailedString = 400;
constexpr int notOpenedString = 401;
constexpr int savedString = 413;

constexpr int helpCommand = 3;

// The controls of template 200.
constexpr int catalogueBoxId = 202;
constexpr int compareBoxId = 203;
constexpr int permissionsBoxId = 204;
constexpr int ownersBoxId = 205;
constexpr int verboseBoxId = 206;
constexpr int maskFieldId = 207;
constexpr int blockingFactorId = 208;
constexpr int bufferedBoxId = 209;
constexpr int rewindBoxId = 210;
constexpr int fatBoxId = 211;

} // namespace

OptionsDialog::OptionsDialog(IFrameWindow &owner)
    : IFrameWindow(templateId, &owner), catalogueBox(*this, catalogueBoxId), permissionsBox(*this, permissionsBoxId),
      ownersBox(*this, ownersBoxId), verboseBox(*this, verboseBoxId), compareBox(*this, compareBoxId),
      rewindBox(*this, rewindBoxId), bufferedBox(*this, bufferedBoxId), fatBox(*this, fatBoxId),
      maskField(*this, maskFieldId), helpButton(*this, helpCommand), blockingFactorButton(*this, blockingFactorId)
{
    centreOver(*this, owner.geometry());
    if (helpAvailable.load() == 0)
        helpButton.disable();
    // Filling sets the buffered box's usability itself, so it does not depend on the events that
    // are switched on afterwards.
    fill();
    handleEventsFor(catalogueBox);
}

OptionsDialog::~OptionsDialog()
{
    // The controls are members and are destroyed after this body has run, so events must stop
    // reaching the dialog before that.
    stopHandlingEvents();
}

void OptionsDialog::fill()
{
    // The options are numbers used as flags: any value but 0 shows as a mark, and takeValues
    // stores a mark as 1, so a 2 in `settings` becomes 1 after OK.
    catalogueBox.select(settings.useCatalogue != 0);
    rewindBox.select(settings.rewindTape != 0);
    // The range is set before the value, so that the stored factor meets the limits 0 to 8192 and
    // not those the button had before.
    blockingFactorButton.setRange(0, largestBlockingFactor);
    blockingFactorButton.setCurrent(settings.blockingFactor);
    permissionsBox.select(settings.optionP != 0);
    ownersBox.select(settings.optionPP != 0);
    verboseBox.select(settings.verbose != 0);
    compareBox.select(settings.compare != 0);
    fatBox.select(settings.optionFat != 0);
    bufferedBox.select(settings.optionBuffered != 0);
    // It reads the catalogue box and not `settings`, so that box must have been filled by now.
    enableBuffered();
    maskField.setBytes(settings.catalogueMask);
}

// The archiver ignores --buffered while it seeks with the catalogue; the mark stays for when the
// catalogue is left out again.
void OptionsDialog::enableBuffered()
{
    bufferedBox.enable(!catalogueBox.isSelected());
}

void OptionsDialog::takeValues()
{
    settings.useCatalogue = catalogueBox.isSelected() ? 1 : 0;
    settings.optionP = permissionsBox.isSelected() ? 1 : 0;
    settings.optionPP = ownersBox.isSelected() ? 1 : 0;
    settings.verbose = verboseBox.isSelected() ? 1 : 0;
    settings.compare = compareBox.isSelected() ? 1 : 0;
    settings.rewindTape = rewindBox.isSelected() ? 1 : 0;
    // The mark is taken whether or not the box is enabled, so the choice is kept in `settings`
    // while the catalogue is in use.
    settings.optionBuffered = bufferedBox.isSelected() ? 1 : 0;
    settings.optionFat = fatBox.isSelected() ? 1 : 0;
    settings.catalogueMask = maskField.bytes();
    settings.blockingFactor = blockingFactorButton.value();
}

bool OptionsDialog::handleCommand(int commandId)
{
    switch (commandId) {
    case ok:
        takeValues();
        close();
        return true;
    case cancel:
        // Drops only what was changed since the last Save, because Save has already put its values
        // into `settings`.
        close();
        return true;
    case save:
        saveSettings(*this);
        return true;
    default:
        return false;
    }
}

void OptionsDialog::selected(ICheckBox &checkBox)
{
    // The buffered box depends on this box alone, and the sender is recognised by its address.
    if (&checkBox == &catalogueBox)
        enableBuffered();
}

void saveSettings(OptionsDialog &dialog)
{
    // The values are in `settings` before the write is tried, so they hold for the running program
    // even when the write fails.
    dialog.takeValues();
    const IMessageBox box(dialog.widget());
    switch (writeSettings()) {
    case SettingsWrite::written:
        box.show(IResourceLibrary::loadString(savedString), IMessageBox::Style::information);
        break;
    case SettingsWrite::writeFailed:
        box.show(IResourceLibrary::loadString(writeFailedString), IMessageBox::Style::error);
        break;
    case SettingsWrite::notOpened:
        box.show(IResourceLibrary::loadString(notOpenedString), IMessageBox::Style::error);
        break;
    }
}
