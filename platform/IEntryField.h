#pragma once

#include <QString>

class IFrameWindow;
class QLineEdit;

// A one-line entry field of a frame window, attached by its identifier. Callable from any thread.
class IEntryField
{
public:
    IEntryField(IFrameWindow &window, int id);

    void enable(bool enabled = true);
    void disable() { enable(false); }
    bool isEnabled() const;
    void setText(const QString &text);
    QString text() const;

    QLineEdit *widget() const { return field; }

private:
    QLineEdit *field;
};
