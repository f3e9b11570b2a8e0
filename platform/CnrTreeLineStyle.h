#pragma once

#include <QProxyStyle>

// The widget style of a container's tree view, with tree lines: a vertical line down each level
// that has more records below, and a short line into each record. The expanders are the base
// style's, drawn over the lines.
class CnrTreeLineStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
