/*
 * Shows the main window, the options dialog and the catalogue browser at their least size and
 * checks that the texts on their buttons and labels still fit. The fixture loads a resource
 * library chosen by the test parameter before a test builds its windows, so each test runs once
 * for each value at the end of the file. The library and the settings are shared by the whole
 * process, hence both are reset after a test.
 */
#include "app/MainWindow.h"
#include "platform/IResourceLibrary.h"
#include "settings/Settings.h"
#include "tests/support/TestApplication.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every shown button and label of `window`, at the window's least size, lies whole inside it
// and has the room its text needs.
void expectNothingClipped(QWidget &window)
{
    // Before the first show the layout may not have set a minimum yet. Asking for 1 by 1 then
    // makes the window come up at whatever minimum the layout gives it, which the checks after the
    // wait rely on.
    window.resize(window.minimumSize().isEmpty() ? QSize(1, 1) : window.minimumSize());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(0);
    EXPECT_FALSE(window.minimumSize().isEmpty()) << "the layout gives the window a least size";
    EXPECT_EQ(window.size(), window.minimumSize());
    // The search goes through all levels, so it also finds the controls of a child window such as
    // the browser. While that window is hidden, isVisibleTo leaves them out.
    for (QWidget *control : window.findChildren<QWidget *>()) {
        const auto *button = qobject_cast<QAbstractButton *>(control);
        const auto *label = qobject_cast<QLabel *>(control);
        if (!control->isVisibleTo(&window) || (button == nullptr && label == nullptr) ||
            (button != nullptr ? button->text() : label->text()).isEmpty())
            continue;
        // A control's own position counts from its parent, so it is mapped into the window before
        // the two are compared.
        const QRect placed(control->mapTo(&window, QPoint()), control->size());
        const QString name = control->objectName();
        EXPECT_TRUE(window.rect().contains(placed)) << name.toStdString() << " leaves the window";
        // A wrapped text needs the height of its lines at the width it has.
        const QSize needed = label != nullptr && label->wordWrap() ? QSize(0, label->heightForWidth(placed.width()))
                                                                   : control->minimumSizeHint();
        EXPECT_GE(placed.width(), needed.width()) << name.toStdString();
        EXPECT_GE(placed.height(), needed.height()) << name.toStdString();
    }
    window.hide();
}

class MinimumSizeTest : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        ensureTestApplication();
        ASSERT_TRUE(loadBuiltResourceLibrary(QString::fromLatin1(GetParam())));
        settings = Settings{};
    }
    void TearDown() override
    {
        IResourceLibrary::unload();
        settings = Settings{};
    }
};

TEST_P(MinimumSizeTest, AtTheLeastSizeOfEachWindowNoControlIsClipped)
{
    MainWindow window(100);
    {
        SCOPED_TRACE("main window");
        expectNothingClipped(*window.widget());
    }
    {
        SCOPED_TRACE("options");
        // The dialog lives only in this block and is gone before the browser's turn.
        IFrameWindow options(200, &window);
        expectNothingClipped(*options.widget());
    }
    SCOPED_TRACE("catalogue browser");
    QWidget *browser = window.widget()->findChild<QWidget *>(QStringLiteral("CatalogueBrowser"));
    ASSERT_NE(browser, nullptr);
    expectNothingClipped(*browser);
}

TEST_P(MinimumSizeTest, TheNameColumnKeepsAReadableWidthAtTheBrowsersLeastSize)
{
    MainWindow window(100);
    QWidget *browser = window.widget()->findChild<QWidget *>(QStringLiteral("CatalogueBrowser"));
    ASSERT_NE(browser, nullptr);
    auto *tree = browser->findChild<QTreeView *>();
    ASSERT_NE(tree, nullptr);
    browser->resize(1, 1);
    browser->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    QTest::qWait(0);
    const int readable = tree->fontMetrics().horizontalAdvance(QStringLiteral("holiday-photos.tar"));
    // An entry one level down needs two indentations, its icon and its name: with 20, 16 and 120
    // pixels that makes 176.
    EXPECT_GE(tree->header()->sectionSize(0), 2 * tree->indentation() + tree->iconSize().width() + readable);
    EXPECT_LE(tree->header()->length(), tree->viewport()->width()) << "the columns fit without scrolling";
    browser->hide();
}

INSTANTIATE_TEST_SUITE_P(Languages, MinimumSizeTest, testing::Values("", "de"));

} // namespace
