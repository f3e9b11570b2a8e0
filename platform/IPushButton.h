#pragma once

#include "platform/IControl.h"

#include <QString>

class IFrameWindow;
class QPushButton;

// A push button of a frame window, attached by its identifier. Callable from any thread.
class IPushButton : public IControl
{
public:
    IPushButton(IFrameWindow &window, int id);

    void setText(const QString &text);
    QString text() const;

    QPushButton *widget() const { return button; }

private:
    explicit IPushButton(QPushButton *button);

    QPushButton *button;
};
