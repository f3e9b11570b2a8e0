/*
 * Reads and sets a check box from any thread by running each access on the user-interface thread.
 */
#include "platform/ICheckBox.h"

#include "platform/IFrameWindow.h"
#include "platform/UiThread.h"

#include <QCheckBox>

ICheckBox::ICheckBox(IFrameWindow &window, int id) : ICheckBox(window.control<QCheckBox>(id)) {}

ICheckBox::ICheckBox(QCheckBox *box) : IControl(box), box(box)
{
    // A name set earlier is kept; otherwise "&Save" gives "Save", without the mnemonic mark.
    if (box->accessibleName().isEmpty())
        box->setAccessibleName(box->text().remove(QLatin1Char('&')));
}

void ICheckBox::select(bool checked)
{
    runOnUiThread([this, checked] { box->setChecked(checked); });
}

bool ICheckBox::isSelected() const
{
    bool checked = false;
    runOnUiThread([this, &checked] { checked = box->isChecked(); });
    return checked;
}
