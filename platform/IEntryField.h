#pragma once

#include "platform/IControl.h"

#include <QString>

class IFrameWindow;
class QLineEdit;

// A one-line entry field of a frame window, attached by its identifier. Callable from any thread.
class IEntryField : public IControl
{
public:
    IEntryField(IFrameWindow &window, int id);

    void setText(const QString &text);
    QString text() const;

    QLineEdit *widget() const { return field; }

private:
    explicit IEntryField(QLineEdit *field);

    QLineEdit *field;
};
