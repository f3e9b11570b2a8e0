#pragma once

#include <functional>

class CatalogueBrowser;
class IPushButton;
class QWidget;

// Opens `browser` with a click on `opener` (the main window's catalogue button); `whileShown` runs
// in the browser's modal loop, and the browser is closed after it, which ends that loop.
void useTheBrowser(CatalogueBrowser &browser, IPushButton &opener, const std::function<void()> &whileShown);

// Clicks `opener` and runs `steps` on the modal dialog it opens, in that dialog's loop, once the
// dialog is the active modal window; `steps` ends the dialog (with its OK or Cancel, say). Returns
// when the click has returned, and fails the test if no dialog came.
void useTheDialog(IPushButton &opener, const std::function<void(QWidget *dialog)> &steps);
