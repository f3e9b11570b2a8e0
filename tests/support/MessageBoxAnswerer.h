#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

// A message box as the user saw it.
struct SeenMessageBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString informativeText;
    QMessageBox::StandardButtons buttons;
    // The texts of its buttons in their order, and of its default button, without their '&'.
    QStringList buttonTexts;
    QString defaultButton;
    QWidget *owner = nullptr;
    // The other top-level windows that were visible beside it.
    int otherVisibleWindows = 0;
};

// While it lives, answers every message box that shows, as a user would, and keeps what each
// showed, in their order. A question (a box with the question icon) is answered with the button
// chosen by answerQuestionsWith; any other box, and a question while none is chosen, with its one
// button, or closed when it has several. It looks every few milliseconds, from the event loop of
// the user-interface thread, whichever loop runs then (a modal box's own, say).
class MessageBoxAnswerer
{
public:
    MessageBoxAnswerer();

    // Questions are answered with the button whose text, without its '&', is `button` ("No",
    // "Keep existing"); an empty text takes the choice back.
    void answerQuestionsWith(const QString &button) { questionAnswer = button; }

    // The texts of the boxes seen, in their order.
    QStringList texts() const;

    std::vector<SeenMessageBox> boxes;
    // Runs once a box is seen, while it is up, before it is answered; a box it closes is left so.
    std::function<void()> whenShown;
    // While set, boxes are left as they are.
    bool leaveBoxesUp = false;

private:
    void answerVisibleBoxes();
    void answer(QMessageBox &box);

    QString questionAnswer;
    QTimer timer;
};

// The text of a button without its mnemonic's '&'.
QString withoutMnemonic(QString text);
