/*
 * Sets and reads a QPushButton's text on the user-interface thread, and keeps an accessible name
 * beside it without the shortcut marker.
 */
#include "platform/IPushButton.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QPushButton>

IPushButton::IPushButton(IFrameWindow &window, int id) : IPushButton(window.control<QPushButton>(id)) {}

IPushButton::IPushButton(QPushButton *button) : IControl(button), button(button)
{
    // A name already given is kept; otherwise "&Open…" becomes "Open".
    if (button->accessibleName().isEmpty())
        button->setAccessibleName(button->text().remove(QLatin1Char('&')).remove(QChar(0x2026)));
}

void IPushButton::setText(const QString &text)
{
    runOnUiThread([this, &text] {
        button->setText(text);
        // remove() changes its string in place, so it works on a copy of the caller's text.
        button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    });
}

QString IPushButton::text() const
{
    QString text;
    runOnUiThread([this, &text] { text = button->text(); });
    return text;
}
