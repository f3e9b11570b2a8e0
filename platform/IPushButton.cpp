#include "platform/IPushButton.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QPushButton>

IPushButton::IPushButton(IFrameWindow &window, int id) : button(window.control<QPushButton>(id))
{
    if (button->accessibleName().isEmpty())
        button->setAccessibleName(button->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")));
}

void IPushButton::enable(bool enabled)
{
    runOnUiThread([this, enabled] { button->setEnabled(enabled); });
}

bool IPushButton::isEnabled() const
{
    bool enabled = false;
    runOnUiThread([this, &enabled] { enabled = button->isEnabled(); });
    return enabled;
}

void IPushButton::setText(const QString &text)
{
    runOnUiThread([this, &text] {
        button->setText(text);
        button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    });
}

QString IPushButton::text() const
{
    QString text;
    runOnUiThread([this, &text] { text = button->text(); });
    return text;
}
