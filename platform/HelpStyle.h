#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// The colours of the help pages, taken from the palette of the window that shows them, so that
// headings, code and the tip and warning boxes stay readable in a light and in a dark theme.

// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it:
// from 1 (the same luminance) to 21 (black on white).
double contrastRatio(const QColor &first, const QColor &second);

// `wanted`, moved towards black or white (whichever lies further from `background`) just far
// enough to be read on `background` at the given contrast ratio.
QColor readableOn(const QColor &wanted, const QColor &background, double ratio = 4.5);

// Style sheet rules that colour the help pages' links, headings, code, tables, navigation line and tip
// and warning boxes from `palette`; they follow the library's own style sheet, which sets only
// sizes and spacing.
QString helpPaletteStyleSheet(const QPalette &palette);
