#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace {

QImage desktopIcon(int pixels)
{
    return QImage(QStringLiteral(KOBRANT_ICON_THEME_DIR "/%1x%1/apps/kobrant.png").arg(pixels));
}

// How many pixels of a line across the icon are only partly covered: the blur of an edge that
// falls between pixels, as when a large picture is scaled down.
int partlyCovered(const QImage &icon, bool row, int at)
{
    int count = 0;
    for (int i = 0; i < icon.width(); ++i) {
        const int alpha = qAlpha(row ? icon.pixel(i, at) : icon.pixel(at, i));
        count += alpha != 0 && alpha != 255;
    }
    return count;
}

// Every size a desktop asks for is drawn at that size with the cartridge's straight edges on whole
// pixels: a row through the cartridge and a column beside the arrow cross its edges in one step.
TEST(DesktopIcon, IsDrawnSharpAtEverySizeADesktopAsksFor)
{
    for (const int pixels : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(pixels);
        const QImage icon = desktopIcon(pixels);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(pixels, pixels));
        EXPECT_TRUE(icon.hasAlphaChannel());
        const int throughCartridge = pixels * 35 / 100;
        const int besideArrow = pixels / 8;
        EXPECT_EQ(qAlpha(icon.pixel(pixels / 2, throughCartridge)), 255);
        EXPECT_EQ(qAlpha(icon.pixel(besideArrow, 0)), 0);
        EXPECT_EQ(partlyCovered(icon, true, throughCartridge), 0);
        EXPECT_EQ(partlyCovered(icon, false, besideArrow), 0);
    }
}

} // namespace
