/*
 * Drives modal windows from inside their own loops: each function first sets up a repeating check,
 * then clicks the opener, whose click returns only after the check has ended the window.
 */
#include "tests/support/ModalWindows.h"

#include "browser/CatalogueBrowser.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

void useTheBrowser(CatalogueBrowser &browser, IPushButton &opener, const std::function<void()> &whileShown)
{
    whenEventLoopRuns([&browser, whileShown] {
        if (!browser.widget()->isVisible())
            return false;
        whileShown();
        browser.close();
        return true;
    });
    QTest::mouseClick(opener.widget(), Qt::LeftButton);
}

void useTheDialog(IPushButton &opener, const std::function<void(QWidget *dialog)> &steps)
{
    // Held by the check too, which outlives this call when no dialog comes.
    const auto used = std::make_shared<bool>(false);
    whenEventLoopRuns([used, steps, openerWindow = opener.widget()->window()] {
        QWidget *dialog = QApplication::activeModalWidget();
        // The opener may itself sit in a modal dialog, which stays the active one until the new
        // dialog shows.
        if (dialog == nullptr || dialog == openerWindow)
            return false;
        steps(dialog);
        *used = true;
        return true;
    });
    QTest::mouseClick(opener.widget(), Qt::LeftButton);
    // With no dialog the click simply returns, so only the flag tells the difference.
    EXPECT_TRUE(*used) << "no dialog opened";
}
