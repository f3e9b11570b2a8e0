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
