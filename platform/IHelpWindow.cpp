/*
 * Shows the pages of one help library in a window of its own, with buttons for back, forward and
 * contents. The constructor reads the table that maps dialog templates to pages, and
 * addLibraries() must then succeed before a page can show. Requests from a frame window or the
 * contents button go through showPage(), which falls back to the contents page and brings the
 * window forward; clicked links go through follow(), which has no fallback. Both ask hasPage()
 * first, which accepts only files inside the registered library.
 */
#include "platform/IHelpWindow.h"

#include "platform/HelpStyle.h"
#include "platform/IFrameWindow.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/ResourceFileCheck.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResource>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

std::atomic<int> helpAvailable{0};

namespace {

const QString libraryMapRoot = QStringLiteral("/kobrant-help");
const QString contentsPage = QStringLiteral("index.html");

constexpr int backString = 560;
constexpr int backTipString = 561;
constexpr int forwardString = 562;
constexpr int forwardTipString = 563;
constexpr int contentsString = 564;
constexpr int contentsTipString = 565;
constexpr int helpPageString = 566;

bool isInsideLibrary(const QUrl &url)
{
    // A path that normalizing would change is refused: /kobrant-help/../x.html has the right
    // beginning but leads to /x.html. The slash after the root keeps out neighbours such as
    // /kobrant-help2/x.html.
    return url.scheme() == QLatin1String("qrc") && url.authority().isEmpty() &&
           url.path() == url.adjusted(QUrl::NormalizePathSegments).path() &&
           url.path().startsWith(libraryMapRoot + QLatin1Char('/'));
}

// Serves a page's pictures and style sheets from the help library only, and colours the pages
// from the window's palette, again whenever the palette changes.
class LibraryBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        // A relative name must stay at or below its starting folder: images/a.png passes, while
        // /a.png and ../a.png do not.
        const bool inside = name.isRelative() ? !name.path().startsWith(QLatin1Char('/')) &&
                                                    name.path() == name.adjusted(QUrl::NormalizePathSegments).path() &&
                                                    !name.path().startsWith(QLatin1String(".."))
                                              : isInsideLibrary(name);
        if (!inside)
            return {};
        const QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::StyleSheetResource || !resource.isValid())
            return resource;
        // The palette's rules come last, where they win over the page's own of equal weight. They
        // are added only to a style sheet that loaded, so a page without one gets no palette
        // colours here.
        return QString::fromUtf8(resource.toByteArray()) + QLatin1Char('\n') + helpPaletteStyleSheet(palette());
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QTextBrowser::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !source().isEmpty())
            reload();
    }
};

QPushButton *navigationButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, int textString,
                              int toolTipString)
{
    const QString text = IResourceLibrary::loadString(textString);
    auto *button = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(IResourceLibrary::loadString(toolTipString));
    // The ampersand only marks the shortcut letter: a text of &Back is announced as Back.
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    button->setAutoDefault(false);
    // A click leaves the focus in the page, so the keyboard goes on scrolling it.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

QUrl IHelpWindow::libraryRoot()
{
    // The closing slash matters to resolved(): with it index.html becomes
    // qrc:/kobrant-help/index.html, without it the last segment would be replaced, giving
    // qrc:/index.html.
    return QUrl(QStringLiteral("qrc:") + libraryMapRoot + QLatin1Char('/'));
}

IHelpWindow::IHelpWindow(int helpTableId, IFrameWindow &associated)
{
    QFile tableFile(IResourceLibrary::helpTablePath(helpTableId));
    // Without a readable table the map stays empty, and every window's help is then the contents
    // page.
    if (tableFile.open(QIODevice::ReadOnly))
        table = parseHelpTable(tableFile.readAll());
    buildFrame();
    associatedFrame = associated.widget();
    // From here on IFrameWindow::showHelp() finds this window, also for dialogs whose nearest
    // owner with help is the associated one.
    associated.associatedHelp = this;
}

IHelpWindow::~IHelpWindow()
{
    // The browser goes first, while the library it reads from is still registered; the bytes
    // themselves are freed only after this body, once Qt has let go of them.
    delete frame.data();
    if (!libraryData.isEmpty())
        QResource::unregisterResource(reinterpret_cast<const uchar *>(libraryData.constData()), libraryMapRoot);
}

void IHelpWindow::buildFrame()
{
    frame = new QWidget(nullptr, Qt::Window);
    frame->setObjectName(QStringLiteral("helpWindow"));
    // Help left open does not keep the program running once its main window has closed.
    frame->setAttribute(Qt::WA_QuitOnClose, false);
    // On a screen with 640 by 480 usable, the window starts at that size instead.
    frame->resize(QSize(700, 620).boundedTo(availableAround(QPoint()).size()));

    QPushButton *backButton = navigationButton(frame, "backButton", QStyle::SP_ArrowBack, backString, backTipString);
    QPushButton *forwardButton =
        navigationButton(frame, "forwardButton", QStyle::SP_ArrowForward, forwardString, forwardTipString);
    QPushButton *contentsButton =
        navigationButton(frame, "contentsButton", QStyle::SP_DirHomeIcon, contentsString, contentsTipString);

    pages = new LibraryBrowser(frame);
    pages->setObjectName(QStringLiteral("helpPages"));
    pages->setAccessibleName(IResourceLibrary::loadString(helpPageString));
    // Links are followed here, so that one leading outside the library opens nothing.
    pages->setOpenLinks(false);
    pages->setOpenExternalLinks(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(backButton);
    buttons->addWidget(forwardButton);
    buttons->addWidget(contentsButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addLayout(buttons);
    layout->addWidget(pages);

    connect(backButton, &QPushButton::clicked, pages, &QTextBrowser::backward);
    connect(forwardButton, &QPushButton::clicked, pages, &QTextBrowser::forward);
    connect(contentsButton, &QPushButton::clicked, this, &IHelpWindow::showContents);
    connect(pages, &QTextBrowser::backwardAvailable, backButton, &QPushButton::setEnabled);
    connect(pages, &QTextBrowser::forwardAvailable, forwardButton, &QPushButton::setEnabled);
    connect(pages, &QTextBrowser::anchorClicked, this, &IHelpWindow::follow);
    QWidget *window = frame;
    new QShortcut(QKeySequence(Qt::Key_Escape), window, window, [window] { window->close(); });
    // There is no history yet, and the browser's signals switch the buttons only once pages have
    // been visited.
    backButton->setEnabled(false);
    forwardButton->setEnabled(false);
}

bool IHelpWindow::addLibraries(const QString &library)
{
    // One library serves for the window's life; after a failed attempt another may be tried.
    if (!libraryData.isEmpty())
        return false;
    std::string bytes;
    if (!readSoundResourceFile(QFile::encodeName(library).toStdString(), bytes))
        return false;
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!QResource::registerResource(reinterpret_cast<const uchar *>(data.constData()), libraryMapRoot))
        return false;
    // Qt reads the registered bytes in place, without a copy. Moving the array keeps its buffer
    // where it is, and hasPage() below answers false until libraryData is filled.
    libraryData = std::move(data);
    const QUrl languageRoot = libraryRoot().resolved(QUrl(IResourceLibrary::language() + QLatin1Char('/')));
    // With the language de, pages come from qrc:/kobrant-help/de/ if that folder has an
    // index.html, else from the library's root.
    pagesRoot = !IResourceLibrary::language().isEmpty() && hasPage(languageRoot.resolved(QUrl(contentsPage)))
                    ? languageRoot
                    : libraryRoot();
    // The root needs a contents page even when a language folder has its own.
    if (hasPage(libraryRoot().resolved(QUrl(contentsPage))))
        return true;
    // Unregistering takes the same address and root as registering did, so it must come before the
    // bytes are cleared.
    QResource::unregisterResource(reinterpret_cast<const uchar *>(libraryData.constData()), libraryMapRoot);
    libraryData.clear();
    return false;
}

void IHelpWindow::setTitle(int stringId)
{
    frame->setWindowTitle(IResourceLibrary::loadString(stringId));
}

void IHelpWindow::showWindowHelp(int templateId)
{
    const QString page = table.value(templateId);
    // A template the table does not list yields an empty name, and so the contents page.
    showPage(pagesRoot.resolved(QUrl(page.isEmpty() ? contentsPage : page)));
}

void IHelpWindow::showContents()
{
    showPage(pagesRoot.resolved(QUrl(contentsPage)));
}

QUrl IHelpWindow::currentPage() const
{
    return pages->source();
}

bool IHelpWindow::hasPage(const QUrl &page) const
{
    // The colon turns the URL's path into Qt's resource file name, such as
    // :/kobrant-help/index.html. The path leaves out any #section, so a link to a section is
    // judged by its page.
    return !libraryData.isEmpty() && isInsideLibrary(page) && QFileInfo(QLatin1Char(':') + page.path()).isFile();
}

void IHelpWindow::showPage(const QUrl &page)
{
    const QUrl contents = pagesRoot.resolved(QUrl(contentsPage));
    const QUrl shown = hasPage(page) ? page : contents;
    // Without even a contents page, as before a library is added, the window does not appear at
    // all.
    if (!hasPage(shown))
        return;
    // Asking again for the page on show leaves it alone, so the reader keeps their place.
    if (shown != pages->source())
        pages->setSource(shown);
    present();
}

void IHelpWindow::follow(const QUrl &link)
{
    // Links are relative to the page on show; one without a page in the library changes nothing.
    const QUrl target = pages->source().resolved(link);
    if (hasPage(target))
        pages->setSource(target);
}

void IHelpWindow::present()
{
    // A modal window keeps every window waiting but its own: the help window becomes one of its
    // own, above it, while it is open.
    QWidget *modal = QApplication::activeModalWidget();
    QWindow *host = modal != nullptr && modal != frame ? modal->window()->windowHandle() : nullptr;
    frame->winId(); // makes the window handle that takes the owner
    QWindow *own = frame->windowHandle();
    // This also undoes the tie once the modal window has gone, as host is then null. Within this
    // block, placed is the saved geometry and not the member flag tested below.
    if (own->transientParent() != host) {
        // The window system learns of the new owner when the window is shown again.
        const QRect placed = frame->geometry();
        // Read before hide(), after which it would be false.
        const bool wasVisible = frame->isVisible();
        frame->hide();
        own->setTransientParent(host);
        if (wasVisible)
            frame->setGeometry(placed);
    }
    // Done once, so that later requests leave the window where the user moved it.
    if (!placed) {
        // It opens over the window it was asked from, whole on that window's screen.
        const QWidget *over = modal != nullptr ? modal->window() : associatedFrame.data();
        const QRect reference = over != nullptr ? over->geometry() : availableAround(QPoint());
        // Over a window of 900 by 700 at (100, 50), a help window of 700 by 620 goes to (200, 90),
        // moved further only if it would leave the screen.
        placeWhole(*frame, centredPosition(frame->size(), reference));
        placed = true;
    }
    frame->show();
    frame->raise();
    frame->activateWindow();
    pages->setFocus();
}
