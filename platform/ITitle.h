#pragma once

#include <QString>

class IFrameWindow;

// The title bar text of a frame window: an object text and a view text, shown as
// "object - view", or the object text alone while the view text is empty. Callable from any thread.
class ITitle
{
public:
    ITitle(IFrameWindow &window, const QString &objectText, const QString &viewText);

    void setViewText(const QString &text);

private:
    void apply();

    IFrameWindow &window;
    const QString objectText;
    QString view;
};
