/*
 * Builds a style sheet for help pages from a palette, keeping the text readable on its
 * backgrounds. helpPaletteStyleSheet() mixes the backgrounds from the base colour and gets the
 * text colours from readableOn(), which tries mixes until contrastRatio() is high enough. rule()
 * writes each result as one line of CSS.
 */
#include "platform/HelpStyle.h"

#include <algorithm>
#include <cmath>

namespace {

double channelLuminance(double channel)
{
    // Turns an sRGB channel from 0 to 1 into linear light: 0.5 gives about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channelLuminance(rgb.redF()) + 0.7152 * channelLuminance(rgb.greenF()) +
           0.0722 * channelLuminance(rgb.blueF());
}

// `share` of `other` mixed into `colour`.
QColor mixed(const QColor &colour, const QColor &other, double share)
{
    // A share of 0 gives `colour` and 1 gives `other`. The result is opaque, as alpha is not
    // carried over.
    const QColor a = colour.toRgb();
    const QColor b = other.toRgb();
    const auto channel = [share](double x, double y) { return x + (y - x) * share; };
    return QColor::fromRgbF(static_cast<float>(channel(a.redF(), b.redF())),
                            static_cast<float>(channel(a.greenF(), b.greenF())),
                            static_cast<float>(channel(a.blueF(), b.blueF())));
}

QString rule(const char *selector, const char *property, const QColor &colour)
{
    return QStringLiteral("%1 { %2: %3; }\n")
        .arg(QLatin1String(selector), QLatin1String(property), colour.name(QColor::HexRgb));
}

// A box tinted with `tint` on the page's background, its text still readable.
QString tintedBox(const char *selector, const QColor &tint, const QColor &base, const QColor &text)
{
    const QColor background = mixed(base, tint, 0.22);
    return rule(selector, "background-color", background) + rule(selector, "color", readableOn(text, background));
}

} // namespace

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The order of the two colours does not matter. Equal colours give 1, black and white 1.05 /
    // 0.05 = 21, and the 0.05 keeps the divisor above 0 for black.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const QColor &wanted, const QColor &background, double ratio)
{
    // The extreme with more contrast leaves the most room. On the middle grey #808080 that is
    // black, with about 5.3 against 3.9 for white.
    const QColor extreme = contrastRatio(Qt::black, background) > contrastRatio(Qt::white, background)
                               ? QColor(Qt::black)
                               : QColor(Qt::white);
    constexpr int steps = 20;
    for (int step = 0; step < steps; ++step) {
        // Step 0 is `wanted` itself, so a colour that is readable already comes back unchanged.
        // Each further step moves 5 percent towards the extreme, and the first to reach `ratio`
        // stays closest to the wanted colour.
        const QColor candidate = mixed(wanted, extreme, static_cast<double>(step) / steps);
        if (contrastRatio(candidate, background) >= ratio)
            return candidate;
    }
    // Reached when no mix up to 95 percent was enough. The extreme is returned even if it misses
    // `ratio` too, so callers must not take the ratio as guaranteed.
    return extreme;
}

QString helpPaletteStyleSheet(const QPalette &palette)
{
    // The active group is named outright, so the palette's current group does not change the page.
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor link = readableOn(palette.color(QPalette::Active, QPalette::Link), base);
    // Mixing towards the text colour darkens a light page and lightens a dark one, so the shading
    // shows on both.
    const QColor codeBackground = mixed(base, text, 0.08);
    const QColor headerBackground = mixed(base, palette.color(QPalette::Active, QPalette::Highlight), 0.18);

    QString sheet;
    sheet += rule("a", "color", link) + rule("h1", "color", link) + rule("h2", "color", link);
    sheet += rule("pre", "background-color", codeBackground) + rule("pre", "color", readableOn(text, codeBackground));
    sheet += rule("code", "background-color", codeBackground) + rule("code", "color", readableOn(text, codeBackground));
    sheet += rule("table.grid", "border-color", mixed(base, text, 0.35));
    sheet += rule("table.grid th", "background-color", headerBackground) +
             rule("table.grid th", "color", readableOn(text, headerBackground));
    // Fading the text towards the base lowers its contrast, so the check has to come after the
    // mix.
    sheet += rule("p.nav", "color", readableOn(mixed(text, base, 0.35), base));
    // On a white base this tint gives the background "#fff4c7".
    sheet += tintedBox("p.tip", QColor(0xff, 0xcc, 0x00), base, text);
    sheet += tintedBox("p.warn", QColor(0xe5, 0x39, 0x35), base, text);
    return sheet;
}
