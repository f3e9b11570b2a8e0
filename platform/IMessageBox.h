#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// A message box owned by a window (or by the desktop when there is none), shown modally.
// Callable from any thread: the caller waits until the user has closed the box.
class IMessageBox
{
public:
    enum class Style {
        error,       // error icon, a single Cancel button
        warning,     // warning icon, a single Cancel button
        information, // information icon, an OK button
    };

    explicit IMessageBox(QWidget *owner = nullptr) : owner(owner) {}
    // `informativeText`, when there is one, goes below the text.
    void show(const QString &text, Style style, const QString &informativeText = {}) const;
    // A question with Yes and No, No the default: true when the user answers Yes.
    bool ask(const QString &text) const;
    // A question with a button for each of `choices`, in their order, and Cancel, the default:
    // the index of the choice the user pressed, or -1 for Cancel.
    int choose(const QString &text, const QStringList &choices) const;

private:
    QWidget *owner;
};
