/*
 * Works the options dialog with simulated clicks and keys and compares the outcome with the shared
 * `settings` and with Kobrant.ini in a private folder. The dialog shows the settings as they stand
 * when it is built, so tests set them first. OK puts the dialog's values into `settings` and
 * leaves the file alone, Save also writes the file and keeps the dialog open, and Cancel takes
 * nothing over. Since showModally() blocks, the steps of a modal test are queued before it and
 * must end by closing the dialog.
 */
#include "jobs/OptionsDialog.h"

#include "platform/IHelpWindow.h"
#include "platform/IResourceLibrary.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ProgramDirectory.h"
#include "settings/SettingsStore.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

Settings unusualSettings()
{
    Settings record;
    record.useCatalogue = 0;
    // Neither 0 nor 1, to show that a check box takes any value but zero as set and gives back 1.
    record.optionP = 2;
    record.optionPP = 0;
    record.verbose = 0;
    record.compare = 1;
    record.rewindTape = 0;
    record.optionFat = 1;
    record.optionBuffered = 1;
    record.blockingFactor = 8192;
    record.catalogueMask = "/srv/catalogues/*.dir";
    record.workingDirectory = "/srv/restore here";
    return record;
}

class OptionsDialogTest : public testing::Test
{
protected:
    const ProgramStateGuard programState;
    // Declared before iniPath, which is built from it; members are initialised in the order of
    // their declaration.
    const PrivateFolder folder{"kobrant-options"};
    const std::string iniPath = folder.folderPath() + "/Kobrant.ini";

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // private folder.
        ASSERT_TRUE(folder.isValid());
        programDirectory = folder.folderPath() + "/";
        helpAvailable = 0;
        ownerWindow = std::make_unique<IFrameWindow>(100);
    }
    void TearDown() override { helpAvailable = 0; }

    // A missing file gives an empty string, so tests that expect no file ask for its existence
    // instead.
    std::string iniBytes() const
    {
        std::ifstream in(iniPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // A plain window from the main window's template stands in for the main window.
    std::unique_ptr<IFrameWindow> ownerWindow;
    IFrameWindow &owner() { return *ownerWindow; }
};

QCheckBox *checkBox(OptionsDialog &dialog, int id)
{
    return dialog.control<QCheckBox>(id);
}

// A click on the check mark, where a check box takes clicks however wide its layout makes it.
void clickCheckBox(OptionsDialog &dialog, int id)
{
    QCheckBox *box = checkBox(dialog, id);
    // Half the height serves for both coordinates. In a box 200 wide and 20 high the click lands
    // at (10, 10) on the mark, where the centre would be (100, 10), possibly beyond the label.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

void clickButton(OptionsDialog &dialog, int id)
{
    QTest::mouseClick(dialog.control<QPushButton>(id), Qt::LeftButton);
}

// Shows the dialog modally and runs `steps` in its loop; returns once the dialog has closed.
void runModally(OptionsDialog &dialog, const std::function<void()> &steps)
{
    // Queued before showModally(), which returns only when the dialog is closed. The callback
    // gives false until the dialog is visible and true once the steps have run. The dialog is held
    // by reference, which is enough because this function does not return before it closes.
    whenEventLoopRuns([&dialog, steps] {
        if (!dialog.widget()->isVisible())
            return false;
        steps();
        return true;
    });
    dialog.showModally();
}

TEST_F(OptionsDialogTest, ShowsTheSettings)
{
    settings = unusualSettings();
    OptionsDialog dialog(owner());
    // The settings hold four values other than zero, one of them a 2, and four boxes are expected
    // to be checked.
    const std::pair<int, bool> boxes[] = {{202, false}, {204, true},  {205, false}, {206, false},
                                          {203, true},  {210, false}, {209, true},  {211, true}};
    for (const auto &[id, checked] : boxes)
        EXPECT_EQ(checkBox(dialog, id)->isChecked(), checked) << id;
    EXPECT_TRUE(checkBox(dialog, 209)->isEnabled()) << "the catalogue is not used";
    EXPECT_EQ(dialog.control<QLineEdit>(207)->text(), QStringLiteral("/srv/catalogues/*.dir"));
    EXPECT_EQ(dialog.control<QSpinBox>(208)->text(), QStringLiteral("8192"));
    EXPECT_EQ(dialog.blockingFactorButton.value(), 8192);
}

TEST_F(OptionsDialogTest, TheCatalogueDisablesBufferedReadingAndKeepsItsMark)
{
    // Both stored values are tried because the box must keep its mark either way while it is
    // disabled.
    for (const std::int32_t buffered : {0, 1}) {
        settings.useCatalogue = 1;
        settings.optionBuffered = buffered;
        OptionsDialog dialog(owner());
        dialog.show();
        QCheckBox *bufferedBox = checkBox(dialog, 209);
        EXPECT_FALSE(bufferedBox->isEnabled()) << buffered;

        clickCheckBox(dialog, 202);
        EXPECT_FALSE(checkBox(dialog, 202)->isChecked());
        EXPECT_TRUE(bufferedBox->isEnabled()) << buffered;
        clickCheckBox(dialog, 202);
        EXPECT_FALSE(bufferedBox->isEnabled()) << buffered;
        // The third change of the catalogue box: off by a click, on by a click, and now off by the
        // keyboard. Buffered reading must follow each change.
        QTest::keyClick(checkBox(dialog, 202), Qt::Key_Space);
        EXPECT_TRUE(bufferedBox->isEnabled()) << "the space bar clicks as well";
        EXPECT_EQ(bufferedBox->isChecked(), buffered != 0);
    }
}

TEST_F(OptionsDialogTest, OkAfterChangingOnlyTheRewindChangesOnlyRewindTape)
{
    settings = unusualSettings();
    // Puts a known file in place first, so that equal bytes afterwards show that OK did not write
    // it.
    ASSERT_EQ(writeSettings(), SettingsWrite::written);
    const std::string before = iniBytes();
    OptionsDialog dialog(owner());

    runModally(dialog, [&dialog] {
        clickCheckBox(dialog, 210);
        clickButton(dialog, OptionsDialog::ok);
    });

    // Besides the rewind, optionP goes from 2 to 1 although nobody touched its box, because OK
    // reads all the boxes back.
    Settings expected = unusualSettings();
    expected.optionP = 1; // a check box gives 1 for set
    expected.rewindTape = 1;
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(iniBytes(), before);
    EXPECT_FALSE(dialog.widget()->isVisible());
}

// Changes every control of the dialog through the keyboard and the mouse.
void changeEverything(OptionsDialog &dialog)
{
    // Callers start with useCatalogue at 0. The click on 202 sets it and so disables 209, which
    // would then ignore its own click if it came later.
    for (int id : {209, 202, 203, 204, 205, 206, 210, 211}) // 209 while 202 leaves it usable
        clickCheckBox(dialog, id);
    QLineEdit *mask = dialog.control<QLineEdit>(207);
    mask->setFocus();
    QTest::keyClicks(mask, "x");
    QTest::keyClick(dialog.control<QSpinBox>(208), Qt::Key_Up);
}

TEST_F(OptionsDialogTest, CancelAfterChangesLeavesEveryField)
{
    const struct
    {
        const char *way;
        std::function<void(OptionsDialog &)> cancel;
    } ways[] = {
        {"the button", [](OptionsDialog &dialog) { clickButton(dialog, OptionsDialog::cancel); }},
        {"Escape in the mask field",
         [](OptionsDialog &dialog) { QTest::keyClick(dialog.control<QLineEdit>(207), Qt::Key_Escape); }},
        {"Escape on a check box",
         [](OptionsDialog &dialog) { QTest::keyClick(checkBox(dialog, 203), Qt::Key_Escape); }},
    };
    for (const auto &[way, cancel] : ways) {
        settings.useCatalogue = 0;
        const Settings before = settings;
        OptionsDialog dialog(owner());
        whenEventLoopRuns([&] {
            if (!dialog.widget()->isVisible())
                return false;
            changeEverything(dialog);
            checkBox(dialog, 203)->setFocus();
            cancel(dialog);
            EXPECT_FALSE(dialog.widget()->isVisible()) << way << " closes the dialog";
            // If the way under test failed to close the dialog, this still ends the modal loop, so
            // the test reports a failure and does not hang.
            dialog.dismiss(0);
            return true;
        });
        dialog.showModally();

        EXPECT_EQ(settings, before) << way;
        EXPECT_FALSE(fs::exists(iniPath)) << way;
    }
}

TEST_F(OptionsDialogTest, SaveThenCancelKeepsTheSavedValues)
{
    settings.useCatalogue = 0;
    settings.workingDirectory = "/srv/restore";
    OptionsDialog dialog(owner());
    // Save reports in a message box, so something must be ready to answer it before the steps
    // click Save.
    MessageBoxAnswerer answerer;

    runModally(dialog, [&] {
        changeEverything(dialog);
        clickButton(dialog, OptionsDialog::save);
        EXPECT_TRUE(dialog.widget()->isVisible()) << "Save keeps the dialog open";
        clickButton(dialog, OptionsDialog::cancel);
    });

    // The check boxes come out inverted, the blocking factor has gone up from 0 to 1 and the mask
    // has its x; the working directory stays as it was set above.
    const Settings expected{1, 0, 0, 0, 1, 0, 1, 1, 1, "/*.dirx", "/srv/restore"};
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(iniBytes(), encodeSettings(expected));
    EXPECT_EQ(answerer.texts(), QStringList{IResourceLibrary::loadString(413)});
}

TEST_F(OptionsDialogTest, TheBlockingFactorStaysBetweenZeroAnd8192)
{
    struct Case
    {
        std::int32_t stored;
        Qt::Key key;
        const char *typed;
        int expected;
    };
    // Typing is limited key by key. For "9000" the field takes 900 and refuses the last zero,
    // since 9000 is above 8192; for "-5" it refuses the minus sign and keeps 5. Rows with typed
    // text do not use their key.
    const Case cases[] = {
        {8192, Qt::Key_Up, nullptr, 8192},  {8191, Qt::Key_Up, nullptr, 8192}, {0, Qt::Key_Down, nullptr, 0},
        {1, Qt::Key_Down, nullptr, 0},      {0, Qt::Key_unknown, "9000", 900}, {0, Qt::Key_unknown, "-5", 5},
        {0, Qt::Key_unknown, "8192", 8192},
    };
    for (const Case &c : cases) {
        settings.blockingFactor = c.stored;
        OptionsDialog dialog(owner());
        QSpinBox *spin = dialog.control<QSpinBox>(208);
        runModally(dialog, [&] {
            if (c.typed != nullptr) {
                spin->setFocus();
                // Selects the stored number so that the typed text replaces it and is not added to
                // it.
                spin->selectAll();
                QTest::keyClicks(spin, c.typed);
            } else {
                QTest::keyClick(spin, c.key);
            }
            clickButton(dialog, OptionsDialog::ok);
        });
        EXPECT_EQ(settings.blockingFactor, c.expected) << c.stored << " " << (c.typed ? c.typed : "");
    }
}

TEST_F(OptionsDialogTest, SaveReportsItsOutcomeOwnedByTheDialog)
{
    // `prepare` sets up the outcome just before the click on Save and `tidy` undoes it right
    // after, while the dialog is still open. The remaining fields describe the one message box
    // expected.
    struct Case
    {
        const char *what;
        std::function<void()> prepare;
        std::function<void()> tidy;
        int string;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton button;
    };
    // Read before the table is built, since its functions keep a copy of this limit to restore it.
    rlimit sizeLimit = {};
    getrlimit(RLIMIT_FSIZE, &sizeLimit);
    // The last case puts a directory in the place of the settings file, so opening that path for
    // writing fails.
    const Case cases[] = {
        {"saved", [] {}, [] {}, 413, QMessageBox::Information, QMessageBox::Ok},
        {"a write fails",
         [sizeLimit] {
             // Files may grow to 20 bytes only, as on a disk that fills up during the save.
             signal(SIGXFSZ, SIG_IGN);
             // The hard limit stays as it was, so that the soft one can be raised again
             // afterwards.
             const rlimit small{20, sizeLimit.rlim_max};
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [sizeLimit] {
             // The limit is lifted before the signal gets its default action back, which would end
             // the process on a write past the limit.
             setrlimit(RLIMIT_FSIZE, &sizeLimit);
             signal(SIGXFSZ, SIG_DFL);
         },
         400, QMessageBox::Critical, QMessageBox::Cancel},
        {"not opened", [this] { fs::create_directory(iniPath); }, [this] { fs::remove(iniPath); }, 401,
         QMessageBox::Critical, QMessageBox::Cancel},
    };
    for (const Case &c : cases) {
        // Clears what an earlier case saved, so that a file found later comes from this case.
        fs::remove(iniPath);
        settings = Settings{};
        OptionsDialog dialog(owner());
        MessageBoxAnswerer answerer;
        runModally(dialog, [&] {
            clickCheckBox(dialog, 203);
            c.prepare();
            clickButton(dialog, OptionsDialog::save);
            c.tidy();
            clickButton(dialog, OptionsDialog::cancel);
        });
        ASSERT_EQ(answerer.boxes.size(), 1u) << c.what;
        const SeenMessageBox &seen = answerer.boxes[0];
        EXPECT_EQ(seen.text, IResourceLibrary::loadString(c.string)) << c.what;
        EXPECT_EQ(seen.icon, c.icon) << c.what;
        EXPECT_EQ(seen.buttons, c.button) << c.what;
        // The box must belong to the dialog and not to the window behind it.
        EXPECT_EQ(seen.owner, dialog.widget()) << c.what;
        // The click on box 203 turned compare from 0 to 1, and this holds even when the file could
        // not be written.
        EXPECT_EQ(settings.compare, 1) << c.what << ": the dialog's values are taken all the same";
        if (c.string == 413) {
            EXPECT_EQ(iniBytes(), encodeSettings(settings));
        } else {
            // A failed write must not leave a partial file behind. In the case with the directory,
            // `tidy` has already removed it.
            EXPECT_FALSE(fs::is_regular_file(iniPath)) << c.what;
        }
    }
}

TEST_F(OptionsDialogTest, EnterPressesOk)
{
    OptionsDialog dialog(owner());
    runModally(dialog, [&dialog] {
        QLineEdit *mask = dialog.control<QLineEdit>(207);
        mask->setFocus();
        mask->clear();
        QTest::keyClicks(mask, "/srv/*.cat");
        // No button is clicked: runModally() can return only because Return closed the dialog, and
        // the new mask shows that it closed as OK does.
        QTest::keyClick(mask, Qt::Key_Return);
    });
    EXPECT_EQ(settings.catalogueMask, "/srv/*.cat");
}

TEST_F(OptionsDialogTest, HelpIsUsableOnlyWithTheHelpLibrary)
{
    for (const int available : {0, 1}) {
        // Set before the dialog is built, as the state of the button is checked straight after
        // construction.
        helpAvailable = available;
        OptionsDialog dialog(owner());
        EXPECT_EQ(dialog.helpButton.isEnabled(), available != 0);
    }
}

TEST_F(OptionsDialogTest, IsCentredOverItsOwner)
{
    // Moves the owner off the origin, so that a dialog left at a default place is less likely to
    // pass as centred.
    owner().moveTo({40, 30});
    OptionsDialog dialog(owner());
    dialog.show();
    EXPECT_EQ(dialog.geometry().topLeft(), centredPosition(dialog.geometry().size(), owner().geometry()));
    EXPECT_EQ(dialog.geometry().size(), dialog.widget()->sizeHint()) << "it opens at the size its layout asks for";
}

} // namespace
