/*
 * Sets a check box and a spin button from a thread other than the UI thread, and reads them back
 * both there and from the Qt controls afterwards.
 */
#include "platform/ICheckBox.h"
#include "platform/IFrameWindow.h"
#include "platform/ISpinButton.h"
#include "tests/support/ProgramStateGuard.h"
#include "tests/support/TestApplication.h"

#include <QCheckBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Template 200 of the built library holds check box 202 and spin button 208.
TEST(OptionControlsThreadedTest, CheckBoxesAndSpinButtonsServeOtherThreads)
{
    const ProgramStateGuard programState;
    IFrameWindow window(200);
    ICheckBox checkBox(window, 202);
    ISpinButton spinButton(window, 208);
    // The results start as values that are not expected, so a step that did not run shows up.
    bool afterSelect = false;
    bool afterDeselect = true;
    int clampedHigh = 0;
    int clampedLow = -1;
    runOffUiThread([&] {
        checkBox.select();
        afterSelect = checkBox.isSelected();
        checkBox.deselect();
        afterDeselect = checkBox.isSelected();
        spinButton.setRange(0, 8192);
        // The range is 0 to 8192, so 9000 becomes 8192 and -3 becomes 0; the 0 is what the spin
        // box still shows at the end.
        spinButton.setCurrent(9000);
        clampedHigh = spinButton.value();
        spinButton.setCurrent(-3);
        clampedLow = spinButton.value();
    });
    EXPECT_TRUE(afterSelect);
    EXPECT_FALSE(afterDeselect);
    EXPECT_FALSE(window.control<QCheckBox>(202)->isChecked());
    EXPECT_EQ(clampedHigh, 8192);
    EXPECT_EQ(clampedLow, 0);
    EXPECT_EQ(window.control<QSpinBox>(208)->value(), 0);
}

} // namespace
