/*
 * Composes a window's title from an object text and a view text, anew whenever the view text is
 * set.
 */
#include "platform/ITitle.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

ITitle::ITitle(IFrameWindow &window, const QString &objectText, const QString &viewText)
    : window(window), objectText(objectText), view(viewText)
{
    runOnUiThread([this] { apply(); });
}

void ITitle::setViewText(const QString &text)
{
    runOnUiThread([this, &text] {
        // Changed on the same thread that apply() reads it on, so `view` needs no lock.
        view = text;
        apply();
    });
}

void ITitle::apply()
{
    window.widget()->setWindowTitle(view.isEmpty() ? objectText : objectText + QStringLiteral(" - ") + view);
}
