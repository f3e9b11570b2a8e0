/*
 * Polls the application's top-level windows on a timer, records each visible message box and then
 * answers it by a click or by closing it. Because the ticks come from the event loop, this also
 * works while a box's own modal loop blocks the code that opened it.
 */
#include "tests/support/MessageBoxAnswerer.h"

#include "tests/support/TestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

namespace {

SeenMessageBox seen(const QMessageBox &box)
{
    SeenMessageBox shown{.icon = box.icon(),
                         .text = box.text(),
                         .informativeText = box.informativeText(),
                         .buttons = box.standardButtons(),
                         .buttonTexts = {},
                         .defaultButton =
                             box.defaultButton() ? withoutMnemonic(box.defaultButton()->text()) : QString(),
                         .owner = box.parentWidget(),
                         .otherVisibleWindows = 0};
    for (QAbstractButton *button : box.buttons())
        shown.buttonTexts.append(withoutMnemonic(button->text()));
    // The box is a top-level window itself and must not count as its own neighbour.
    for (QWidget *window : QApplication::topLevelWidgets())
        shown.otherVisibleWindows += window != &box && window->isVisible() ? 1 : 0;
    return shown;
}

} // namespace

MessageBoxAnswerer::MessageBoxAnswerer()
{
    ensureTestApplication();
    // The timer is a member, so its ticks end with the answerer that the lambda points to.
    QObject::connect(&timer, &QTimer::timeout, [this] { answerVisibleBoxes(); });
    timer.start(5);
}

QStringList MessageBoxAnswerer::texts() const
{
    QStringList shown;
    for (const SeenMessageBox &box : boxes)
        shown.append(box.text);
    return shown;
}

void MessageBoxAnswerer::answerVisibleBoxes()
{
    if (leaveBoxesUp)
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box == nullptr || !box->isVisible())
            continue;
        // Recorded before the callback runs, which may change or close the box.
        boxes.push_back(seen(*box));
        if (whenShown)
            whenShown();
        if (box->isVisible())
            answer(*box);
    }
}

void MessageBoxAnswerer::answer(QMessageBox &box)
{
    const QList<QAbstractButton *> buttons = box.buttons();
    // A chosen text that matches none of the buttons falls through to the general rule below.
    if (box.icon() == QMessageBox::Question && !questionAnswer.isEmpty()) {
        for (QAbstractButton *button : buttons) {
            if (withoutMnemonic(button->text()) == questionAnswer) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
    }
    if (buttons.size() == 1)
        QTest::mouseClick(buttons.front(), Qt::LeftButton);
    else
        box.close();
}
