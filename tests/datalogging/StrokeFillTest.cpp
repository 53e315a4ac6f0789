// The line chart's own pixel filler against Qt's polygon filler, over lines
// generated to reach every edge of the picture: inside, across and wholly
// beyond each side of the clip, steep and flat, thin and a hundred times
// zoomed, tiny and large pictures, and points that are not finite numbers.
// Run under the sanitizers, a write outside the picture fails at once.

#include "datalogging/chart/StrokeOutline.h"
#include "StrokeFillCases.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace brenlow::test {
namespace {

TEST(StrokeFill, EveryGeneratedLineFillsAsQtFillsItsOutline)
{
    int compared = 0, drawn = 0;
    for (quint32 seed = 1; seed <= 400; ++seed) {
        const StrokeFillCase c = strokeFillCase(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + c.describe().toStdString());
        const QImage background = c.background();
        QImage filled = background;
        fillStrokeOutline(filled, c.clip, c.line, c.halfWidth, c.left, c.right, c.toPixels, c.color);
        const QImage expected = c.qtPicture();
        ASSERT_EQ(filled.size(), expected.size());
        const QRect area = c.clip & filled.rect();
        for (int y = 0; y < filled.height(); ++y)
            for (int x = 0; x < filled.width(); ++x) {
                const QRgb got = filled.pixel(x, y), want = expected.pixel(x, y);
                if (!area.contains(x, y)) {
                    // Outside the clip nothing changes, to the bit.
                    ASSERT_EQ(got, want) << "outside the clip at " << x << "," << y;
                    continue;
                }
                for (const int shift : {0, 8, 16, 24})
                    ASSERT_LE(std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)), kShadeTolerance)
                        << "at " << x << "," << y;
                drawn += got != background.pixel(x, y);
            }
        ++compared;
    }
    EXPECT_EQ(compared, 400);
    // The cases are not all beyond the picture.
    EXPECT_GT(drawn, 100000);
}

TEST(StrokeFill, PointsThatAreNotFiniteBreakTheLineAndAreNeverWritten)
{
    // An infinite or undefined point is a gap, in the outline and in the fill
    // alike: the line on either side is drawn, nothing across it.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const QPointF bad : {QPointF(50, inf), QPointF(50, -inf), QPointF(inf, 20), QPointF(-inf, 20), QPointF(50, nan),
                              QPointF(nan, nan)}) {
        const QVector<QPointF> line{{0, 20}, {40, 20}, bad, {60, 20}, {100, 20}};
        QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        fillStrokeOutline(image, image.rect(), line, 2, 0, 100, QTransform(), Qt::black);
        EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black)) << bad.x() << "," << bad.y();
        EXPECT_EQ(image.pixelColor(80, 20), QColor(Qt::black)) << bad.x() << "," << bad.y();
        EXPECT_EQ(image.pixelColor(50, 20).alpha(), 0) << bad.x() << "," << bad.y();
        EXPECT_EQ(image.pixelColor(50, 2).alpha(), 0) << bad.x() << "," << bad.y();
    }
}

} // namespace
} // namespace brenlow::test
