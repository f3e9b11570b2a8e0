#include "platform/IMessageBox.h"

#include "platform/UiThread.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon iconOf(IMessageBox::Style style)
{
    switch (style) {
    case IMessageBox::Style::error:
        return QMessageBox::Critical;
    case IMessageBox::Style::warning:
        return QMessageBox::Warning;
    case IMessageBox::Style::information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void IMessageBox::show(const QString &text, Style style, const QString &informativeText) const
{
    runOnUiThread([this, &text, style, &informativeText] {
        const QMessageBox::StandardButton button = style == Style::information ? QMessageBox::Ok : QMessageBox::Cancel;
        QMessageBox box(iconOf(style), QStringLiteral("Kobrant"), text, button, owner);
        box.setInformativeText(informativeText);
        box.exec();
    });
}

bool IMessageBox::ask(const QString &text) const
{
    bool yes = false;
    runOnUiThread([this, &text, &yes] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kobrant"), text, QMessageBox::Yes | QMessageBox::No,
                        owner);
        box.setDefaultButton(QMessageBox::No);
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}
