#pragma once

#include "platform/IControl.h"

class IFrameWindow;
class QSpinBox;

// A numeric spin button of a frame window, attached by its identifier: it offers whole numbers
// of its range and nothing outside it. Callable from any thread.
class ISpinButton : public IControl
{
public:
    ISpinButton(IFrameWindow &window, int id);

    // The lowest and highest value offered; the current value moves into the range.
    void setRange(int lowest, int highest);
    void setCurrent(int value);
    // The value shown, with what the user has typed so far taken in when it is a number of the range.
    int value() const;

    QSpinBox *widget() const { return spinBox; }

private:
    explicit ISpinButton(QSpinBox *spinBox);

    QSpinBox *spinBox;
};
