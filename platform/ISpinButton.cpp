/*
 * Passes each access to a QSpinBox over to the user-interface thread.
 */
#include "platform/ISpinButton.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QSpinBox>

ISpinButton::ISpinButton(IFrameWindow &window, int id) : ISpinButton(window.control<QSpinBox>(id)) {}

ISpinButton::ISpinButton(QSpinBox *spinBox) : IControl(spinBox), spinBox(spinBox) {}

void ISpinButton::setRange(int lowest, int highest)
{
    runOnUiThread([this, lowest, highest] { spinBox->setRange(lowest, highest); });
}

void ISpinButton::setCurrent(int value)
{
    // QSpinBox moves a value outside its range to the nearest bound, so the range comes first:
    // with 0 to 99, 150 becomes 99 and stays 99 if the range grows later.
    runOnUiThread([this, value] { spinBox->setValue(value); });
}

int ISpinButton::value() const
{
    int value = 0;
    runOnUiThread([this, &value] {
        // Takes in typed text not yet interpreted, so that the number from before the edit is not
        // returned.
        spinBox->interpretText();
        value = spinBox->value();
    });
    return value;
}
