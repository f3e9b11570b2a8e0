#pragma once

#include "platform/IControl.h"

#include <QString>

class IFrameWindow;
class QLabel;

// A static text of a frame window, attached by its identifier. Callable from any thread.
class IStaticText : public IControl
{
public:
    IStaticText(IFrameWindow &window, int id);

    void setText(const QString &text);
    QString text() const;

private:
    explicit IStaticText(QLabel *label);

    QLabel *label;
};
