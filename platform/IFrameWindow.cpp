#include "platform/IFrameWindow.h"

#include "platform/IHelpWindow.h"
#include "platform/IResourceLibrary.h"
#include "platform/IStaticText.h"
#include "platform/UiThread.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QUiLoader>

#include <algorithm>

namespace {

const char controlIdProperty[] = "controlId";

constexpr int cancelCommand = 2;
constexpr int helpCommand = 3;

// The layout gives the window its least size, but a wrapped text's height depends on its width:
// at the least width it is tallest, and the window's least height makes room for all its lines.
// Worked out again whenever the layout changes, as the layout's own least size then may grow.
void keepWrappedTextsWhole(QWidget &window)
{
    QLayout *layout = window.layout();
    if (layout == nullptr || !layout->hasHeightForWidth())
        return;
    layout->activate();
    const QSize least = layout->totalMinimumSize();
    window.setMinimumHeight(std::max(least.height(), layout->totalMinimumHeightForWidth(least.width())));
}

QWidget *loadTemplate(int templateId, QWidget *owner)
{
    QFile file(IResourceLibrary::dialogTemplatePath(templateId));
    if (!file.open(QIODevice::ReadOnly))
        throw IResourceError("resource library lacks dialog template " + std::to_string(templateId));
    QUiLoader loader;
    QWidget *window = loader.load(&file, owner);
    if (window == nullptr)
        throw IResourceError("dialog template " + std::to_string(templateId) + " is damaged");
    if (owner != nullptr)
        window->setWindowFlags(Qt::Dialog);
    for (QLabel *label : window->findChildren<QLabel *>())
        sayLabelText(*label);
    keepWrappedTextsWhole(*window);
    // A template without a size of its own takes its layout's, now rather than when it shows, so
    // that it can be placed before it shows.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    // A template's size is one for an ordinary screen: on a small or highly scaled one the window
    // keeps to what the screen can show.
    const QPoint shownAround = owner != nullptr ? owner->geometry().center() : QPoint();
    window->resize(window->size().boundedTo(availableAround(shownAround).size()));
    return window;
}

} // namespace

IFrameWindow::IFrameWindow(int templateId, IFrameWindow *owner)
    : windowTemplate(templateId), ownerWindow(owner),
      frame(loadTemplate(templateId, owner != nullptr ? owner->widget() : nullptr)), isDialog(owner != nullptr)
{
    frame->installEventFilter(this);
    connectPushButtons();
    new QShortcut(QKeySequence(Qt::Key_F1), frame, this, &IFrameWindow::showHelp);
}

IFrameWindow::~IFrameWindow()
{
    delete frame.data();
}

void IFrameWindow::connectPushButtons()
{
    for (QPushButton *button : frame->findChildren<QPushButton *>()) {
        const QVariant id = button->property(controlIdProperty);
        if (!id.isValid())
            continue;
        connect(button, &QPushButton::clicked, this, [this, commandId = id.toInt()] { dispatchCommand(commandId); });
    }
}

QWidget *IFrameWindow::findControl(int id) const
{
    for (QWidget *child : frame->findChildren<QWidget *>()) {
        const QVariant childId = child->property(controlIdProperty);
        if (childId.isValid() && childId.toInt() == id)
            return child;
    }
    return nullptr;
}

void IFrameWindow::dispatchCommand(int commandId)
{
    // A command is its low 16 bits; the bits above say where it came from, which no window asks.
    if (handleCommand(commandId & 0xFFFF))
        return;
    // Help leaves a modal window open: the user reads about it while it waits.
    if ((commandId & 0xFFFF) == helpCommand)
        showHelp();
    else if (modalLoop != nullptr)
        dismiss(commandId);
}

void IFrameWindow::showHelp()
{
    for (const IFrameWindow *window = this; window != nullptr; window = window->ownerWindow) {
        if (window->associatedHelp != nullptr) {
            window->associatedHelp->showWindowHelp(windowTemplate);
            return;
        }
    }
}

bool IFrameWindow::handleCommand(int)
{
    return false;
}

bool IFrameWindow::closed()
{
    return false;
}

// A key that reaches the frame was left by the control that had the focus, as an entry field
// or a check box leaves Enter.
bool IFrameWindow::pressDefaultButton()
{
    for (QPushButton *button : frame->findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isEnabled() && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}

// Escape reaches the frame as Enter does, and is the dialog's Cancel button where it has one.
bool IFrameWindow::pressButton(int commandId)
{
    auto *button = qobject_cast<QPushButton *>(findControl(commandId));
    if (button == nullptr || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

bool IFrameWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != frame)
        return false;
    // A text shown or changed later can take more lines.
    if (event->type() == QEvent::LayoutRequest) {
        keepWrappedTextsWhole(*frame);
        return false;
    }
    if (event->type() == QEvent::KeyPress && isDialog) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (key->key() == Qt::Key_Escape) {
            // A dialog without Cancel closes, as its frame's close button would.
            if (!pressButton(cancelCommand))
                frame->close();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        return enter && pressDefaultButton();
    }
    if (event->type() != QEvent::Close)
        return false;
    if (closed()) {
        event->ignore();
        return true;
    }
    if (modalLoop != nullptr)
        modalLoop->quit();
    return false;
}

void IFrameWindow::show()
{
    runOnUiThread([this] { frame->show(); });
}

void IFrameWindow::setFocus()
{
    runOnUiThread([this] {
        frame->activateWindow();
        frame->raise();
    });
}

void IFrameWindow::close()
{
    runOnUiThread([this] { frame->close(); });
}

int IFrameWindow::showModally()
{
    QEventLoop loop;
    modalLoop = &loop;
    modalResult = 0;
    frame->setWindowModality(Qt::ApplicationModal);
    frame->show();
    loop.exec();
    modalLoop = nullptr;
    frame->hide();
    frame->setWindowModality(Qt::NonModal);
    return modalResult;
}

void IFrameWindow::dismiss(int result)
{
    modalResult = result;
    if (modalLoop != nullptr)
        modalLoop->quit();
    frame->hide();
}

QRect IFrameWindow::geometry() const
{
    return frame->geometry();
}

void IFrameWindow::moveTo(const QPoint &position)
{
    placeWhole(*frame, position);
}

void placeWhole(QWidget &window, const QPoint &position)
{
    // The frame's decorations, known once the window system has the window, stay on screen too.
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    const QMargins decorations(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                               outer.bottom() - inner.bottom());
    const QRect wanted(position, window.size());
    window.setGeometry(fittedInto(wanted, availableAround(wanted.center()).marginsRemoved(decorations)));
}

QRect fittedInto(const QRect &window, const QRect &available)
{
    const QSize size = window.size().boundedTo(available.size());
    const int x = std::clamp(window.x(), available.x(), available.x() + available.width() - size.width());
    const int y = std::clamp(window.y(), available.y(), available.y() + available.height() - size.height());
    return {QPoint(x, y), size};
}

QRect availableAround(const QPoint &point)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(point, QSize(1 << 20, 1 << 20));
}

QPoint centredPosition(const QSize &window, const QRect &reference)
{
    // Integer division rounds toward zero, also for a window larger than its reference.
    return {reference.x() + (reference.width() - window.width()) / 2,
            reference.y() + (reference.height() - window.height()) / 2};
}

void centreOver(IFrameWindow &window, const QRect &reference)
{
    window.moveTo(centredPosition(window.geometry().size(), reference));
}

void centreOnDesktop(IFrameWindow &window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        centreOver(window, screen->availableGeometry());
}
