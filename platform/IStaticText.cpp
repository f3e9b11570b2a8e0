#include "platform/IStaticText.h"

#include "platform/IFrameWindow.h"

#include <QLabel>

IStaticText::IStaticText(IFrameWindow &window, int id) : IStaticText(window.control<QLabel>(id)) {}

IStaticText::IStaticText(QLabel *label) : IControl(label)
{
    if (label->accessibleName().isEmpty())
        label->setAccessibleName(label->text().remove(QLatin1Char('&')));
}
