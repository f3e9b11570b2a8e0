#pragma once

#include "platform/IControl.h"

class IFrameWindow;
class QCheckBox;

// A check box of a frame window, attached by its identifier. Callable from any thread.
class ICheckBox : public IControl
{
public:
    ICheckBox(IFrameWindow &window, int id);

    void select(bool checked = true);
    void deselect() { select(false); }
    bool isSelected() const;

    QCheckBox *widget() const { return box; }

private:
    explicit ICheckBox(QCheckBox *box);

    QCheckBox *box;
};
