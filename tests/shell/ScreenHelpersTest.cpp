/*
 * Checks the screens' small helpers with fixed numbers: the choice of a size, the place of a grid
 * tile, and a picture decoded from Base64 text.
 */
#include "ShellFixture.h"
#include "shell/widgets/ScreenUtils.h"
#include "shell/widgets/SizedImageFromBase64.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

using namespace brenlow;

TEST(ScreenHelpers, SizeByDeviceTakesTheSecondValue)
{
    EXPECT_EQ(AppScreenUtils::sizeByDevice(390, 320), 320);
    EXPECT_EQ(AppScreenUtils::sizeByDevice(390, 320, 1000, 2000), 320);
    const double c = 3;
    // Here the first value is 110 and the second 107.6, and the second is returned.
    EXPECT_DOUBLE_EQ(AppScreenUtils::sizeByDevice(c * 10 + 80, 9.2 * c + 80), 9.2 * c + 80);
    EXPECT_FALSE(Helpers::isTablet());
}

TEST(ScreenHelpers, FixedHeightGridLayout)
{
    const SliverGridDelegateWithFixedCrossAxisCountAndFixedHeight grid{2, 10, 10, 120};
    // Two columns with one gap of 10: (410 - 10) / 2 = 200.
    EXPECT_EQ(grid.tileWidth(410), 200);
    // Tile 3 is in row 1, column 1, so x is 200 + 10 and y is 120 + 10.
    EXPECT_EQ(grid.tileRect(3, 410), QRectF(210, 130, 200, 120));
    EXPECT_EQ(grid.tileRect(0, 410, true), QRectF(210, 0, 200, 120)) << "right to left starts at the right";
    const SliverGridDelegateWithFixedCrossAxisCountAndFixedHeight canvas{16, 0, 0, 20};
    EXPECT_EQ(canvas.tileRect(17, 320), QRectF(20, 20, 20, 20));
}

TEST(ScreenHelpers, ImageFromBase64WithAndWithoutCaption)
{
    test::uiApp();
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    SizedImageFromBase64 withCaption(QString::fromLatin1(png.toBase64()), "Peak");
    EXPECT_TRUE(withCaption.hasImage());
    // One child for the picture and one for the caption; an empty caption adds none.
    EXPECT_EQ(withCaption.findChildren<QWidget *>().size(), 2);

    SizedImageFromBase64 noCaption(QString::fromLatin1(png.toBase64()), "");
    EXPECT_EQ(noCaption.findChildren<QWidget *>().size(), 1);

    SizedImageFromBase64 broken("not base64 at all!", "");
    EXPECT_FALSE(broken.hasImage());
}
