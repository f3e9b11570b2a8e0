#pragma once

#include <functional>

class CatalogueBrowser;
class IPushButton;

// Opens `browser` with a click on `opener` (the main window's catalogue button); `whileShown` runs
// in the browser's modal loop, and the browser is closed after it, which ends that loop.
void useTheBrowser(CatalogueBrowser &browser, IPushButton &opener, const std::function<void()> &whileShown);
