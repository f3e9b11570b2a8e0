#include "platform/IStaticText.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QLabel>
#include <QVariant>

namespace {

// Set on a label the first time its text is said: whether its accessible name is the text itself,
// as it is for a label whose template gives it no name.
const char nameIsTextProperty[] = "kobrantNameIsText";

// The text as it reads: a label that gives a control its keyboard shortcut shows its "&" as an
// underline.
QString readableText(const QLabel &label)
{
    QString text = label.text();
    if (label.buddy() != nullptr)
        text.remove(QLatin1Char('&'));
    return text;
}

} // namespace

void sayLabelText(QLabel &label)
{
    QVariant nameIsText = label.property(nameIsTextProperty);
    if (!nameIsText.isValid()) {
        nameIsText = label.accessibleName().isEmpty();
        label.setProperty(nameIsTextProperty, nameIsText);
    }
    const QString text = readableText(label);
    if (nameIsText.toBool())
        label.setAccessibleName(text);
    else
        label.setAccessibleDescription(text);
}

IStaticText::IStaticText(IFrameWindow &window, int id) : IStaticText(window.control<QLabel>(id)) {}

IStaticText::IStaticText(QLabel *label) : IControl(label), label(label)
{
    runOnUiThread([label] { sayLabelText(*label); });
}

void IStaticText::setText(const QString &text)
{
    runOnUiThread([this, &text] {
        label->setText(text);
        sayLabelText(*label);
    });
}

QString IStaticText::text() const
{
    QString text;
    runOnUiThread([this, &text] { text = label->text(); });
    return text;
}
