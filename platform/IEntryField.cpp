/*
 * Reads and writes a line edit through runOnUiThread, as text or as bytes, and remembers the last
 * bytes given so that an unedited field returns them exactly.
 */
#include "platform/IEntryField.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QLineEdit>

IEntryField::IEntryField(IFrameWindow &window, int id) : IEntryField(window.control<QLineEdit>(id)) {}

IEntryField::IEntryField(QLineEdit *field) : IControl(field), field(field) {}

void IEntryField::setText(const QString &text)
{
    runOnUiThread([this, &text] { field->setText(text); });
}

QString IEntryField::text() const
{
    QString text;
    runOnUiThread([this, &text] { text = field->text(); });
    return text;
}

void IEntryField::setBytes(const std::string &bytes)
{
    runOnUiThread([this, &bytes] {
        field->setText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
        givenBytes = bytes;
        givenText = field->text();
    });
}

std::string IEntryField::bytes() const
{
    std::string bytes;
    runOnUiThread([this, &bytes] {
        const QString shown = field->text();
        // A lone byte FF is shown as U+FFFD: unedited, it comes back as FF, whereas encoding the
        // shown text would give EF BF BD.
        bytes = shown == givenText ? givenBytes : shown.toStdString();
    });
    return bytes;
}
