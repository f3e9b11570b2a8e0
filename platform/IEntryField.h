#pragma once

#include "platform/IControl.h"

#include <QString>

#include <string>

class IFrameWindow;
class QLineEdit;

// A one-line entry field of a frame window, attached by its identifier. Callable from any thread.
class IEntryField : public IControl
{
public:
    IEntryField(IFrameWindow &window, int id);

    void setText(const QString &text);
    QString text() const;

    // Shows `bytes`, a path or a mask as the system keeps it, read as UTF-8. Bytes that are no
    // UTF-8 cannot be shown as they are, so the field keeps them: bytes() gives them back
    // unchanged as long as the field shows the text they were shown as.
    void setBytes(const std::string &bytes);
    // The bytes the field holds: those given to setBytes while its text is unchanged, else its text
    // in UTF-8, as the user typed it.
    std::string bytes() const;

    QLineEdit *widget() const { return field; }

private:
    explicit IEntryField(QLineEdit *field);

    QLineEdit *field;
    // The last bytes given, and the text they were shown as; touched on the user-interface thread.
    std::string givenBytes;
    QString givenText;
};
