#include "app/MainWindow.h"

#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "settings/SettingsStore.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalWindows.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The box after a Save that worked: "The settings are saved in Kobrant.ini."
constexpr int savedMessage = 413;

// The control with identifier `id` among the children of `window`.
template <class Control>
Control *controlOf(QWidget *window, int id)
{
    for (auto *child : window->findChildren<Control *>()) {
        if (child->property("controlId").toInt() == id)
            return child;
    }
    return nullptr;
}

class OptionsCommandTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
    const PrivateFolder folder{"kobrant-options-command"};

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        programDirectory = folder.folderPath() + "/";
    }

    // Presses Save in the options dialog, answers the box that says the options were saved, and
    // presses Cancel.
    static void saveInTheOptionsDialog(MainWindow &window)
    {
        MessageBoxAnswerer answerer;
        useTheDialog(window.optionsButton, [](QWidget *dialog) {
            click(dialog, 201);
            click(dialog, 2);
        });
        EXPECT_EQ(answerer.texts(), QStringList{IResourceLibrary::loadString(savedMessage)});
    }

    static void click(QWidget *dialog, int id)
    {
        QWidget *control = controlOf<QWidget>(dialog, id);
        ASSERT_NE(control, nullptr) << id;
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->height() / 2, control->height() / 2));
    }
};

TEST_F(OptionsCommandTest, TheStartCaptionFollowsCompareAfterOkAndStaysAfterCancel)
{
    MainWindow window(100);
    const QString extract = IResourceLibrary::loadString(411);
    const QString compare = IResourceLibrary::loadString(412);
    ASSERT_EQ(window.startButton.text(), extract);

    useTheDialog(window.optionsButton, [](QWidget *dialog) {
        click(dialog, 203);
        click(dialog, 1);
    });
    EXPECT_EQ(settings.compare, 1);
    EXPECT_EQ(window.startButton.text(), compare);

    useTheDialog(window.optionsButton, [](QWidget *dialog) {
        click(dialog, 203);
        click(dialog, 2);
    });
    EXPECT_EQ(settings.compare, 1);
    EXPECT_EQ(window.startButton.text(), compare);
}

TEST_F(OptionsCommandTest, SavingStoresTheDirectoryTheFieldShows)
{
    MainWindow window(100);
    QLineEdit *field = window.directoryField.widget();
    field->selectAll();
    QTest::keyClicks(field, "/srv/restore caf");
    field->insert(QStringLiteral("é"));

    saveInTheOptionsDialog(window);

    Settings stored;
    ASSERT_EQ(loadSettings(settingsLocation(), stored), SettingsLoad::loaded);
    EXPECT_EQ(stored.workingDirectory, "/srv/restore caf\xc3\xa9");
    EXPECT_EQ(settings.workingDirectory, "/srv/restore caf\xc3\xa9");
}

// A folder and a mask stored with bytes that are no UTF-8 show with replacement characters, but a
// Save that did not change them stores them as they were.
TEST_F(OptionsCommandTest, SavingKeepsTheStoredBytesOfAFolderAndAMaskLeftAlone)
{
    settings.workingDirectory = "/srv/caf\xe9";
    settings.catalogueMask = "/lists/m\xe8nu*.dir";
    MainWindow window(100);
    saveInTheOptionsDialog(window);

    Settings stored;
    ASSERT_EQ(loadSettings(settingsLocation(), stored), SettingsLoad::loaded);
    EXPECT_EQ(stored.workingDirectory, "/srv/caf\xe9");
    EXPECT_EQ(stored.catalogueMask, "/lists/m\xe8nu*.dir");
}

} // namespace
