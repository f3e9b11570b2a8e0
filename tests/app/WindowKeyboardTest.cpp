// The keyboard and the accessibility bus in every window of the program, one row each: the order
// in which Tab walks the controls, the mnemonics of the captions (every button has one, none
// clashes within its window, each reaches its control), and an accessible name on every control.
#include "app/MainWindow.h"
#include "jobs/OptionsDialog.h"
#include "settings/Settings.h"
#include "tests/support/ProgramStateGuard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// One window as it opens: made by `open` from the main window, which stays open behind it.
struct WindowCase
{
    const char *name;
    bool compare;
    std::function<IFrameWindow &(MainWindow &main, std::unique_ptr<IFrameWindow> &made)> open;
    // The controls Tab reaches, by object name, from the first on; Tab after the last comes back
    // to the first.
    Names tabOrder;
    // The buttons that take no mnemonic: a dialog's default button, which Enter presses.
    Names withoutMnemonic;
};

void PrintTo(const WindowCase &c, std::ostream *out)
{
    *out << c.name;
}

IFrameWindow &mainWindow(MainWindow &main, std::unique_ptr<IFrameWindow> &)
{
    return main;
}

IFrameWindow &browser(MainWindow &main, std::unique_ptr<IFrameWindow> &)
{
    // With a catalogue loaded before, the Recent button can be used.
    main.browser.setRecentCatalogues({{"/backup/home.dir", "/dev/nst0"}});
    main.browser.show();
    return main.browser;
}

IFrameWindow &optionsDialog(MainWindow &main, std::unique_ptr<IFrameWindow> &made)
{
    made = std::make_unique<OptionsDialog>(main);
    made->show();
    return *made;
}

std::string nameOf(const QWidget *widget)
{
    return widget != nullptr ? widget->objectName().toStdString() : "(none)";
}

bool contains(const Names &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What a user works with or reads: every control of the template, every button, field, list and
// text.
bool isControl(const QWidget &widget)
{
    return widget.property("controlId").isValid() || qobject_cast<const QAbstractButton *>(&widget) != nullptr ||
           qobject_cast<const QLineEdit *>(&widget) != nullptr ||
           qobject_cast<const QAbstractItemView *>(&widget) != nullptr ||
           qobject_cast<const QLabel *>(&widget) != nullptr;
}

class WindowKeyboardTest : public testing::TestWithParam<WindowCase>
{
protected:
    void SetUp() override
    {
        settings.compare = GetParam().compare ? 1 : 0;
        main.emplace(100);
        window = &GetParam().open(*main, made);
        QWidget *widget = window->widget();
        widget->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
    }

    void TearDown() override
    {
        made.reset();
        main->browser.close();
    }

    // The widgets of the window's template and its code, without Qt's own parts of them and
    // without the windows it owns.
    std::vector<QWidget *> controls() const
    {
        std::vector<QWidget *> found;
        for (QWidget *widget : window->widget()->findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            if (widget->window() == window->widget() && !name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                found.push_back(widget);
        }
        return found;
    }

    const ProgramStateGuard programState;
    std::optional<MainWindow> main;
    std::unique_ptr<IFrameWindow> made;
    IFrameWindow *window = nullptr;
};

TEST_P(WindowKeyboardTest, TabWalksTheControlsInTheirOrderAndComesBack)
{
    const Names &order = GetParam().tabOrder;
    QWidget *first = window->widget()->findChild<QWidget *>(QString::fromStdString(order.front()));
    ASSERT_NE(first, nullptr) << order.front();
    first->setFocus(Qt::TabFocusReason);
    Names walked{nameOf(QApplication::focusWidget())};
    for (std::size_t step = 0; step < order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.push_back(nameOf(QApplication::focusWidget()));
    }
    Names expected = order;
    expected.push_back(order.front());
    EXPECT_EQ(walked, expected);
}

TEST_P(WindowKeyboardTest, EveryButtonHasAMnemonicOfItsOwnThatReachesIt)
{
    std::map<QKeySequence, std::string> taken;
    const auto take = [&taken](const QKeySequence &key, const std::string &name) {
        const auto [at, added] = taken.emplace(key, name);
        EXPECT_TRUE(added) << name << " and " << at->second << " share " << key.toString().toStdString();
    };
    // Presses `key` with the keyboard anywhere else: the focus is where it leads.
    const auto press = [this](const QKeySequence &key) {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QTest::keyClick(window->widget(), key[0].key(), key[0].keyboardModifiers());
        return QApplication::focusWidget();
    };
    Names looked;
    for (QWidget *widget : controls()) {
        const std::string name = nameOf(widget);
        looked.push_back(name);
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            if (contains(GetParam().withoutMnemonic, name)) {
                EXPECT_TRUE(key.isEmpty()) << name;
                continue;
            }
            EXPECT_FALSE(key.isEmpty()) << name << " \"" << button->text().toStdString() << "\" has no mnemonic";
            EXPECT_EQ(button->shortcut(), key) << name << ": the mnemonic does not press it";
            take(key, name);
            // A check box's mnemonic is pressed here; a push button's would open its window.
            if (qobject_cast<QCheckBox *>(button) != nullptr && button->isEnabled()) {
                EXPECT_EQ(press(key), button) << name;
            }
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            const QKeySequence key = QKeySequence::mnemonic(label->text());
            if (key.isEmpty())
                continue;
            ASSERT_NE(label->buddy(), nullptr) << name << "'s mnemonic leads nowhere";
            take(key, name);
            // The caption's mnemonic puts the keyboard into the control it names.
            EXPECT_EQ(press(key), label->buddy()) << name;
        }
    }
    for (const std::string &name : GetParam().tabOrder)
        EXPECT_TRUE(contains(looked, name)) << name << " was not looked at";
}

TEST_P(WindowKeyboardTest, EveryControlHasAnAccessibleNameOfItsOwn)
{
    std::map<QString, std::string> named;
    Names looked;
    for (QWidget *widget : controls()) {
        if (!isControl(*widget))
            continue;
        const std::string name = nameOf(widget);
        looked.push_back(name);
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name;
        if (widget->accessibleName().isEmpty())
            continue;
        const auto [at, added] = named.emplace(widget->accessibleName(), name);
        EXPECT_TRUE(added) << name << " and " << at->second << " are both called "
                           << widget->accessibleName().toStdString();
    }
    for (const std::string &name : GetParam().tabOrder)
        EXPECT_TRUE(contains(looked, name)) << name << " was not looked at";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowKeyboardTest,
    testing::Values(WindowCase{"MainWindowToExtract",
                               false,
                               mainWindow,
                               {"archiveField", "archiveBrowseButton", "directoryField", "browseButton", "outputList",
                                "catalogueButton", "optionsButton"},
                               {}},
                    WindowCase{"MainWindowToCompare",
                               true,
                               mainWindow,
                               {"archiveField", "archiveBrowseButton", "directoryField", "browseButton", "outputList",
                                "catalogueButton", "optionsButton"},
                               {}},
                    WindowCase{"CatalogueBrowser",
                               false,
                               browser,
                               {"searchField", "container", "recentButton", "loadButton", "tapeButton", "closeButton"},
                               {}},
                    WindowCase{"OptionsDialog",
                               false,
                               optionsDialog,
                               // Reading ahead is for no seeking archiver, and there is no help library.
                               {"useCatalogue", "blockingFactor", "compare", "verbose", "optionP", "optionPP",
                                "optionFat", "rewindTape", "catalogueMask", "saveButton", "okButton", "cancelButton"},
                               {"okButton"}}),
    [](const testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

} // namespace
