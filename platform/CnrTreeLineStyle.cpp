/*
 * Draws dotted tree lines in the branch area of a tree view, then leaves the expander to the base
 * style.
 */
#include "platform/CnrTreeLineStyle.h"

#include <QPainter>
#include <QStyleOption>

void CnrTreeLineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element == PE_IndicatorBranch) {
        const QRect &area = option->rect;
        const int middleX = area.left() + area.width() / 2;
        const int middleY = area.top() + area.height() / 2;
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Mid), 1.0, Qt::DotLine));
        // The last record of a branch gets only this corner, from the top to the middle and on to
        // the right edge.
        if (option->state & State_Item) {
            painter->drawLine(middleX, middleY, area.right(), middleY);
            painter->drawLine(middleX, area.top(), middleX, middleY);
        }
        // A later sibling needs the line carried on to the bottom edge, where the next row takes
        // it up.
        if (option->state & State_Sibling)
            painter->drawLine(middleX, area.top(), middleX, area.bottom());
        painter->restore();
        // Without children there is no expander to draw.
        if (!(option->state & State_Children))
            return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
