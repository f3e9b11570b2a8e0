#pragma once

#include "platform/IControl.h"

class IFrameWindow;
class QLabel;

// A static text of a frame window, attached by its identifier. Callable from any thread.
class IStaticText : public IControl
{
public:
    IStaticText(IFrameWindow &window, int id);

private:
    explicit IStaticText(QLabel *label);
};
