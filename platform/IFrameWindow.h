#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <stdexcept>

class IHelpWindow;
class QEventLoop;

// Raised when a dialog template cannot be built from the resource library.
class IResourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A frame window built from a dialog template of the resource library. Each control of the
// template carries its numeric identifier; push buttons post it as a command to
// handleCommand, and a command it does not handle gets the default processing: command 3 (Help)
// shows the window's help, other commands dismiss a window shown modally with the command's
// identifier as the result and keep any other window. F1 shows the window's help too.
// The frame's close request reaches closed(). A window with an owner is a dialog: Enter or
// Return that no control takes presses its default push button, when that is enabled.
class IFrameWindow : public QObject
{
    Q_OBJECT

public:
    // Builds the window from template `templateId`, owned by `owner` (a top-level window
    // when there is none). Not shown yet. Raises IResourceError when the template is missing.
    explicit IFrameWindow(int templateId, IFrameWindow *owner = nullptr);
    ~IFrameWindow() override;

    IFrameWindow(const IFrameWindow &) = delete;
    IFrameWindow &operator=(const IFrameWindow &) = delete;

    QWidget *widget() const { return frame; }
    // The control with identifier `id`; raises IResourceError when the template lacks it.
    template <class Control>
    Control *control(int id) const
    {
        auto *found = qobject_cast<Control *>(findControl(id));
        if (found == nullptr)
            throw IResourceError("dialog template lacks control " + std::to_string(id));
        return found;
    }

    void show();
    void setFocus();
    // Asks the frame to close; closed() may refuse. Safe to call from any thread.
    void close();
    // Shows the window modal to the whole program and returns what dismiss() gave.
    int showModally();
    // Ends showModally with `result` and hides the window.
    void dismiss(int result);

    // Position and size of the window's area inside its frame; the frame's decorations are
    // the window manager's and are not known before the window shows.
    QRect geometry() const;
    // Moves the window to `position`, or as near to it as keeps the whole window on its screen.
    void moveTo(const QPoint &position);

    // Shows the help page for this window in the help window associated with it or, failing that,
    // with the nearest of its owners; nothing when none has one.
    void showHelp();

protected:
    // A command from a push button, its low 16 bits; true when handled.
    virtual bool handleCommand(int commandId);
    // Handles `commandId` as a push button's click does.
    void dispatchCommand(int commandId);
    // The close request; true swallows it and keeps the window open.
    virtual bool closed();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class IHelpWindow;

    QWidget *findControl(int id) const;
    void connectPushButtons();
    bool pressDefaultButton();
    bool pressButton(int commandId);

    // The template the window was built from, which the help table knows it by.
    const int windowTemplate;
    const QPointer<IFrameWindow> ownerWindow;
    QPointer<QWidget> frame;
    bool isDialog;
    // Set by the help window associated with this one, for as long as it exists.
    QPointer<IHelpWindow> associatedHelp;
    QEventLoop *modalLoop = nullptr;
    int modalResult = 0;
};

// Where `window` goes so that its centre lies on the centre of `reference`: the reference's
// position plus half the difference of the sizes, each half rounded toward zero.
QPoint centredPosition(const QSize &window, const QRect &reference);

// `window` made no larger than `available` and moved, where it reaches beyond it, back inside.
QRect fittedInto(const QRect &window, const QRect &available);

// Moves `window` to `position`, or as near to it as keeps the whole window and its frame on its
// screen, and makes it smaller where the screen is smaller.
void placeWhole(QWidget &window, const QPoint &position);

// The part of the screen showing `point` (or of the primary screen, when none shows it) that
// windows may use: the screen without its panels.
QRect availableAround(const QPoint &point);

// Moves `window` so that its centre lies on the centre of `reference`, as far as its screen allows.
void centreOver(IFrameWindow &window, const QRect &reference);
// Centres `window` on the desktop.
void centreOnDesktop(IFrameWindow &window);
