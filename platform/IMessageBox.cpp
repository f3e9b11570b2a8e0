/*
 * Builds a modal QMessageBox for each call on the user-interface thread and turns the button
 * pressed into a plain result. The lambdas take arguments and result variables by reference, which
 * holds only because runOnUiThread returns after the box has closed.
 */
#include "platform/IMessageBox.h"

#include "platform/UiThread.h"

#include <QMessageBox>
#include <QPushButton>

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
    // Reached only by a value outside the enumeration, since the switch covers each enumerator.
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

int IMessageBox::choose(const QString &text, const QStringList &choices) const
{
    int chosen = -1;
    runOnUiThread([this, &text, &choices, &chosen] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kobrant"), text, QMessageBox::NoButton, owner);
        QList<QAbstractButton *> buttons;
        for (const QString &choice : choices)
            buttons.append(static_cast<QAbstractButton *>(box.addButton(choice, QMessageBox::AcceptRole)));
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
        box.exec();
        // Cancel is not in `buttons`, so pressing it, or Escape, finds no entry and gives -1. With
        // the choices "A" and "B", pressing B gives 1.
        chosen = static_cast<int>(buttons.indexOf(box.clickedButton()));
    });
    return chosen;
}

bool IMessageBox::ask(const QString &text) const
{
    bool yes = false;
    runOnUiThread([this, &text, &yes] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kobrant"), text, QMessageBox::Yes | QMessageBox::No,
                        owner);
        box.setDefaultButton(QMessageBox::No);
        // Escape acts as No here, so only a definite Yes returns true.
        yes = box.exec() == QMessageBox::Yes;
    });
    return yes;
}
