/*
 * Passes each widget call through runOnUiThread; the getters hand it a local by reference, so they
 * rely on the lambda having run by the time that call returns.
 */
#include "platform/IControl.h"

#include "platform/UiThread.h"

#include <QWidget>

void IControl::enable(bool enabled)
{
    runOnUiThread([this, enabled] { control->setEnabled(enabled); });
}

bool IControl::isEnabled() const
{
    bool enabled = false;
    runOnUiThread([this, &enabled] { enabled = control->isEnabled(); });
    return enabled;
}

void IControl::show(bool visible)
{
    runOnUiThread([this, visible] { control->setVisible(visible); });
}

bool IControl::isVisible() const
{
    bool visible = false;
    runOnUiThread([this, &visible] { visible = control->isVisible(); });
    return visible;
}
