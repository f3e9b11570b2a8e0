/*
 * Sets up a repeating check before the click, because the click does not return while the
 * browser's modal loop runs. The check waits for the browser to be visible.
 */
#include "tests/support/ModalBrowser.h"

#include "browser/CatalogueBrowser.h"
#include "tests/support/TestApplication.h"

#include <QPushButton>
#include <QTest>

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
