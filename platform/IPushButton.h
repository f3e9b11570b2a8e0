#pragma once

#include <QString>

class IFrameWindow;
class QPushButton;

// A push button of a frame window, attached by its identifier. Callable from any thread.
class IPushButton
{
public:
    IPushButton(IFrameWindow &window, int id);

    void enable(bool enabled = true);
    void disable() { enable(false); }
    bool isEnabled() const;
    void setText(const QString &text);
    QString text() const;

    QPushButton *widget() const { return button; }

private:
    QPushButton *button;
};
