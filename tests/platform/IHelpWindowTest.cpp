/*
 * Runs the help window against the built help library and checks which page it shows, how it
 * behaves beside modal windows, what links and pictures it accepts, and whether its colours can be
 * read. A help window is constructed with a frame window and a help table, then given a library
 * with addLibraries; after that, F1, the Help button or showHelp on the frame window reaches it.
 * The modal tests arrange their steps with whenEventLoopRuns before they call showModally, which
 * blocks until the window is dismissed. Damaged libraries and altered palettes cover the failing
 * and the visual cases.
 */
#include "platform/IHelpWindow.h"

#include "platform/HelpStyle.h"
#include "platform/IFrameWindow.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const QString builtLibrary = QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.hlp");
constexpr int helpTable = 1000;

// A window of the built library's template `templateId` that handles no command.
class PlainWindow : public IFrameWindow
{
public:
    explicit PlainWindow(int templateId, IFrameWindow *owner = nullptr) : IFrameWindow(templateId, owner) {}
};

// Whether the window system would let input reach a window: a modal window blocks the others.
class BlockedWatch : public QObject
{
public:
    // The watch filters the events of the window it is given. It starts as not blocked, so it has
    // to be installed before the modal window opens to see the change.
    explicit BlockedWatch(QWidget *window) { window->installEventFilter(this); }
    bool blocked = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked = false;
        // False passes the event on, so that watching changes nothing for the window.
        return false;
    }
};

// Just the last part of the page's address, so pages of the same name in different language
// folders look alike here; the German test therefore compares whole addresses.
std::string pageName(const IHelpWindow &help)
{
    return help.currentPage().fileName().toStdString();
}

QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    // This blue has a contrast of only about 2.7 to 1 with the base colour above. Link text drawn
    // in it unchanged would fall short of the 4.5 that hardToRead asks for.
    dark.setColor(QPalette::Link, QColor(0x2a, 0x62, 0xa0));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    return dark;
}

QPalette lightPalette()
{
    // Qt derives the remaining colours from this one. Base and Text are then set outright because
    // hardToRead falls back on them.
    QPalette light(QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Link, QColor(0x00, 0x57, 0xae));
    return light;
}

// Every piece of text on the shown page that has less than the readable contrast with what lies
// under it: its own background, its block's, or the page's.
std::vector<std::string> hardToRead(const QTextBrowser &pages)
{
    const QPalette &palette = pages.palette();
    std::vector<std::string> found;
    for (QTextBlock block = pages.document()->begin(); block.isValid(); block = block.next()) {
        const QBrush blockBackground = block.blockFormat().background();
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextCharFormat format = piece.fragment().charFormat();
            // The innermost background counts: a piece's own one hides that of its block, which
            // hides the page. NoBrush means that the format sets none.
            const QColor under = format.background().style() != Qt::NoBrush ? format.background().color()
                                 : blockBackground.style() != Qt::NoBrush   ? blockBackground.color()
                                                                            : palette.color(QPalette::Base);
            const QColor ink = format.foreground().style() != Qt::NoBrush ? format.foreground().color()
                                                                          : palette.color(QPalette::Text);
            // The piece is reported with its first 30 characters and its contrast, so that a
            // failing comparison with an empty list names the text at fault.
            if (contrastRatio(ink, under) < 4.5)
                found.push_back(piece.fragment().text().left(30).toStdString() + " (" +
                                std::to_string(contrastRatio(ink, under)) + ")");
        }
    }
    return found;
}

class IHelpWindowTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
    // Declared before `folder`, which is initialised from it; members are initialised in the order
    // of their declaration.
    const PrivateFolder temporary{"kobrant-help-window"};
    const fs::path folder = temporary.folderPath();
};

TEST_F(IHelpWindowTest, IsTitledWithTheGivenString)
{
    // Declared before the help window that is constructed with it, and so destroyed after it.
    PlainWindow window(100);
    IHelpWindow help(helpTable, window);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    help.setTitle(403);
    EXPECT_EQ(help.widget()->windowTitle(), IResourceLibrary::loadString(403));
    EXPECT_FALSE(help.widget()->isVisible()) << "help shows only when asked for";
}

TEST_F(IHelpWindowTest, ShowsThePageThatTheTableGivesEachWindow)
{
    PlainWindow window(100);
    IHelpWindow help(helpTable, window);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    // 999 stands for a window without a page of its own in the table; it gets the contents page.
    const std::pair<int, const char *> cases[] = {
        {100, "main.html"}, {200, "options.html"}, {300, "browser.html"}, {999, "index.html"}};
    for (const auto &[templateId, page] : cases) {
        help.showWindowHelp(templateId);
        EXPECT_TRUE(help.widget()->isVisible());
        EXPECT_EQ(pageName(help), page) << "template " << templateId;
        EXPECT_FALSE(help.browser()->documentTitle().isEmpty()) << page;
        EXPECT_GT(help.browser()->document()->characterCount(), 500) << page << " has real text";
    }
}

// In German the pages come from the library's folder de/.
TEST_F(IHelpWindowTest, ShowsThePagesOfTheLibrarysLanguage)
{
    // The library already loaded has to make way before the German one is loaded in its place.
    IResourceLibrary::unload();
    ASSERT_TRUE(loadBuiltResourceLibrary(QStringLiteral("de")));
    PlainWindow window(100);
    IHelpWindow help(helpTable, window);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    // The slash at the end matters: resolving main.html against an address ending in `de` would
    // replace that part instead of going into the folder.
    const QUrl german = IHelpWindow::libraryRoot().resolved(QUrl(QStringLiteral("de/")));
    const std::pair<int, QUrl> cases[] = {{100, german.resolved(QUrl(QStringLiteral("main.html")))},
                                          {999, german.resolved(QUrl(QStringLiteral("index.html")))},
                                          {200, german.resolved(QUrl(QStringLiteral("options.html")))}};
    for (const auto &[templateId, page] : cases) {
        help.showWindowHelp(templateId);
        EXPECT_EQ(help.currentPage(), page) << "template " << templateId;
    }
    help.showContents();
    EXPECT_EQ(help.browser()->documentTitle(), QStringLiteral("Inhalt"));
    EXPECT_TRUE(
        help.browser()->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("help.css"))).isValid())
        << "the style sheet beside the German pages";
}

TEST_F(IHelpWindowTest, F1ShowsThePageOfTheWindowThatHasTheFocus)
{
    PlainWindow mainWindow(100);
    IHelpWindow help(helpTable, mainWindow);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    mainWindow.show();
    mainWindow.setFocus();
    // The key press below depends on the focus, which the window has for certain only once it is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.widget()));
    QTest::keyClick(mainWindow.widget(), Qt::Key_F1);
    EXPECT_TRUE(help.widget()->isVisible());
    EXPECT_EQ(pageName(help), "main.html");

    // A window owned by the main window has no help window of its own and uses the main window's.
    PlainWindow owned(300, &mainWindow);
    // Tried again until the owned window is both visible and active. Asking for the focus takes
    // effect in a later turn, hence the false after setFocus.
    whenEventLoopRuns([&] {
        if (!owned.widget()->isVisible())
            return false;
        if (!owned.widget()->isActiveWindow()) {
            owned.setFocus();
            return false;
        }
        QTest::keyClick(owned.widget(), Qt::Key_F1);
        EXPECT_EQ(pageName(help), "browser.html");
        // Ends the loop of showModally below; without it the test would hang there.
        owned.dismiss(0);
        return true;
    });
    owned.showModally();
}

TEST_F(IHelpWindowTest, HelpButtonOfAModalWindowShowsUsableHelpAndKeepsTheWindowOpen)
{
    PlainWindow mainWindow(100);
    IHelpWindow help(helpTable, mainWindow);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    mainWindow.show();
    // Help already open from the main window is blocked by the modal window until asked for there.
    help.showWindowHelp(100);
    // Installed while no modal window is open, so `blocked` can become true only through the one
    // shown below.
    const BlockedWatch watch(help.widget());

    PlainWindow modal(100, &mainWindow);
    bool checked = false;
    whenEventLoopRuns([&] {
        if (!modal.widget()->isVisible())
            return false;
        EXPECT_TRUE(watch.blocked) << "the modal window blocks the help opened before it";
        modal.control<QPushButton>(3)->click();
        EXPECT_TRUE(modal.widget()->isVisible()) << "Help does not dismiss the modal window";
        EXPECT_TRUE(help.widget()->isVisible());
        EXPECT_FALSE(watch.blocked) << "the help window takes input while the modal window is open";
        // Input through the window system reaches it: Escape closes it, and the modal window stays.
        EXPECT_TRUE(QTest::qWaitFor([&help] { return QApplication::activeWindow() == help.widget(); }));
        QTest::keyClick(help.widget()->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(help.widget()->isVisible());
        EXPECT_TRUE(modal.widget()->isVisible());
        // Reached only at the end of the step, so the check after the loop proves that the step
        // ran through.
        checked = true;
        modal.dismiss(9);
        return true;
    });
    // 9 differs from the Help button's 3. A command that nobody handled would have ended the loop
    // with its own identifier, so 3 here would mean that Help had dismissed the window.
    EXPECT_EQ(modal.showModally(), 9) << "only the dismissal ended the modal loop";
    EXPECT_TRUE(checked);
}

TEST_F(IHelpWindowTest, HelpButtonWithoutHelpKeepsAModalWindowOpen)
{
    PlainWindow modal(100);
    int turns = 0;
    whenEventLoopRuns([&] {
        if (!modal.widget()->isVisible())
            return false;
        // `turns` is raised by the first condition in each visible turn. The first turn clicks
        // Help and leaves it at 1, the next two only wait, and the fourth finds it at 4, dismisses
        // the window and ends the step.
        if (turns++ == 0)
            modal.control<QPushButton>(3)->click();
        else if (turns > 3)
            modal.dismiss(5);
        return turns > 3;
    });
    EXPECT_EQ(modal.showModally(), 5);
    EXPECT_EQ(turns, 4) << "the window stayed for several turns after Help";
}

TEST_F(IHelpWindowTest, LinksAreFollowedWithTheKeyboardAndTheHistoryGoesBack)
{
    PlainWindow window(100);
    IHelpWindow help(helpTable, window);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    help.showContents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help.widget()));
    help.browser()->setFocus();
    QTest::keyClick(help.browser(), Qt::Key_Tab);
    // Tab puts the text cursor on the link, so the format under the cursor carries the link's
    // target.
    const QString firstLink = help.browser()->textCursor().charFormat().anchorHref();
    ASSERT_FALSE(firstLink.isEmpty()) << "Tab goes to the contents' first link";
    QTest::keyClick(help.browser(), Qt::Key_Return);
    // A relative link leads to the same address from any page of its folder. If options.html was
    // followed, resolving options.html against the page now shown gives that page again; the next
    // check rules out that the contents simply stayed.
    EXPECT_EQ(help.currentPage(), help.currentPage().resolved(QUrl(firstLink)));
    EXPECT_NE(pageName(help), "index.html");

    QTest::mouseClick(help.widget()->findChild<QPushButton *>(QStringLiteral("backButton")), Qt::LeftButton);
    EXPECT_EQ(pageName(help), "index.html") << "Back returns to the contents";
}

TEST_F(IHelpWindowTest, LinksOutsideTheLibraryOpenNothing)
{
    PlainWindow window(100);
    IHelpWindow help(helpTable, window);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    help.showWindowHelp(100);
    const QUrl shown = help.currentPage();
    // Taken after the help window is shown, so that any further top-level window, such as a
    // message, would change the number.
    const int windows = static_cast<int>(QApplication::topLevelWidgets().size());
    for (const char *link :
         {"https://example.org/", "file:///etc/passwd", "mailto:root@localhost", "qrc:/kobrant/strings.txt",
          "../kobrant/strings.txt", "/etc/passwd", "no-such-page.html"}) {
        // Emitting the browser's signal stands for a click on a link that the pages themselves
        // need not contain.
        emit help.browser()->anchorClicked(QUrl(QString::fromLatin1(link)));
        EXPECT_EQ(help.currentPage(), shown) << link;
    }
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "no window opened";

    // The counterpart to the refusals: it shows that the signal is really acted upon, so the page
    // stayed the same above because of the links.
    emit help.browser()->anchorClicked(QUrl("options.html"));
    EXPECT_EQ(pageName(help), "options.html") << "a page of the library is followed";
}

TEST_F(IHelpWindowTest, PagesTakePicturesFromTheLibraryOnly)
{
    PlainWindow window(100);
    IHelpWindow help(helpTable, window);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    help.showWindowHelp(300);
    QTextBrowser *browser = help.browser();
    // The picture that does load shows that the nulls below come from the addresses and not from a
    // loader that finds nothing.
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("icons/5.png"))).isNull());
    // The last address begins in the pages' own icons folder and climbs out of it, so looking at
    // its beginning would not be enough.
    for (const char *outside : {"file:///etc/passwd", "/etc/passwd", "../kobrant/strings.txt",
                                "qrc:/kobrant/strings.txt", "icons/../../kobrant/strings.txt"}) {
        EXPECT_TRUE(browser->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(outside))).isNull())
            << outside;
    }
}

TEST_F(IHelpWindowTest, MissingTableGivesEveryWindowTheContents)
{
    PlainWindow window(100);
    // 999 is the number of the help table here, not of a template: the library loads, but the
    // table is not in it.
    IHelpWindow help(999, window);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    window.showHelp();
    EXPECT_EQ(pageName(help), "index.html");
}

TEST_F(IHelpWindowTest, DamagedLibrariesAreRefusedAndShowNothing)
{
    ASSERT_TRUE(temporary.isValid());
    QFile built(builtLibrary);
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray whole = built.readAll();
    const auto write = [this](const char *name, const QByteArray &bytes) {
        // Returns the path of the file written, so that the written files and the ready paths can
        // stand in one list.
        return QString::fromStdString(writeFile(folder / name, bytes.toStdString()));
    };
    const QString libraries[] = {
        write("empty.hlp", {}),
        write("text.hlp", "<html>not a resource file</html>"),
        write("cut.hlp", whole.left(whole.size() / 2)),
        write("header.hlp", whole.left(24)),
        QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"), // sound, but without a contents page
        QString::fromStdString((folder / "missing.hlp").string()),
        QStringLiteral("/dev/zero"), // never ends
    };
    for (const QString &library : libraries) {
        PlainWindow window(100);
        IHelpWindow help(helpTable, window);
        EXPECT_FALSE(help.addLibraries(library)) << library.toStdString();
        // Asking for help after the refusal must neither show an empty window nor fail.
        window.showHelp();
        EXPECT_FALSE(help.widget()->isVisible()) << library.toStdString();
    }
}

TEST_F(IHelpWindowTest, PagesAreReadableInALightAndADarkThemeAndFollowAChange)
{
    PlainWindow window(100);
    IHelpWindow help(helpTable, window);
    ASSERT_TRUE(help.addLibraries(builtLibrary));
    // main.html has headings, code and the warning box; browser.html the tip box.
    const std::pair<const char *, QPalette> themes[] = {
        {"light", lightPalette()}, {"dark", darkPalette()}, {"light again", lightPalette()}};
    for (const auto &[theme, palette] : themes) {
        // The same help window is kept for all themes, so from the second one on the palette
        // changes while a page is already shown.
        help.widget()->setPalette(palette);
        for (const int templateId : {100, 300}) {
            help.showWindowHelp(templateId);
            EXPECT_EQ(hardToRead(*help.browser()), std::vector<std::string>{}) << theme << " theme, " << pageName(help);
        }
    }
}

TEST(HelpStyle, ReadableColoursReachTheContrastAndKeepThoseThatHaveIt)
{
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::red, Qt::red), 1.0, 0.01);
    const QColor darkBlue(0x1f, 0x4e, 0x79);
    EXPECT_EQ(readableOn(darkBlue, Qt::white), darkBlue) << "a colour that is readable stays as it is";
    // The middle grey is the hard case: white reaches only about 3.9 to 1 on it, while black
    // reaches about 5.3, so a readable colour has to be found on the darker side.
    for (const QColor &background : {QColor(0x1e, 0x1e, 0x1e), QColor(0x80, 0x80, 0x80), QColor(Qt::white)})
        for (const QColor &wanted : {darkBlue, QColor(Qt::gray), QColor(0xff, 0xff, 0xe0)})
            EXPECT_GE(contrastRatio(readableOn(wanted, background), background), 4.5)
                << wanted.name().toStdString() << " on " << background.name().toStdString();
}

} // namespace
