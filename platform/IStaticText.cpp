#include "platform/IStaticText.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QLabel>

IStaticText::IStaticText(IFrameWindow &window, int id) : IStaticText(window.control<QLabel>(id)) {}

IStaticText::IStaticText(QLabel *label) : IControl(label), label(label)
{
    if (label->accessibleName().isEmpty())
        label->setAccessibleName(label->text().remove(QLatin1Char('&')));
}

void IStaticText::setText(const QString &text)
{
    runOnUiThread([this, &text] { label->setText(text); });
}

QString IStaticText::text() const
{
    QString text;
    runOnUiThread([this, &text] { text = label->text(); });
    return text;
}
