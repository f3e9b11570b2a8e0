#include "platform/IEntryField.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QLineEdit>

IEntryField::IEntryField(IFrameWindow &window, int id) : field(window.control<QLineEdit>(id)) {}

void IEntryField::enable(bool enabled)
{
    runOnUiThread([this, enabled] { field->setEnabled(enabled); });
}

bool IEntryField::isEnabled() const
{
    bool enabled = false;
    runOnUiThread([this, &enabled] { enabled = field->isEnabled(); });
    return enabled;
}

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
