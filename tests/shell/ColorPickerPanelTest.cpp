#include "ShellFixture.h"

#include "shell/widgets/ColorPickerPanel.h"
#include "support/UserInput.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace brenlow::test {
namespace {

TEST(ColorPickerPanel, SetColorMovesBothPartsWithoutReporting)
{
    uiApp();
    ColorPickerPanel panel;
    QSignalSpy spy(&panel, &ColorPickerPanel::colorChanged);
    panel.setColor(QColor("#12a4ff"));
    EXPECT_EQ(panel.color(), QColor("#12a4ff"));
    EXPECT_EQ(panel.channelSlider(0)->value(), 0x12);
    EXPECT_EQ(panel.channelSlider(1)->value(), 0xa4);
    EXPECT_EQ(panel.channelSlider(2)->value(), 0xff);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(panel.area()->size(), QSize(300, 210));
    EXPECT_EQ(panel.channelSlider(0)->parentWidget()->size(), QSize(260, 40));
}

// Each channel's slider is drawn: its groove across its width, and its handle
// at the channel's value (from 0 to 255 the picture changes at both ends,
// where the handle leaves one and comes to the other).
TEST(ColorPickerPanel, EveryChannelSliderIsDrawnWithItsHandleAtItsValue)
{
    uiApp();
    ColorPickerPanel panel;
    panel.show();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        QSlider *slider = panel.channelSlider(c);
        const auto picture = [slider](int value) {
            slider->setValue(value);
            return slider->grab().toImage();
        };
        const QImage low = picture(0), high = picture(255);
        const QRgb background = low.pixel(0, 0);
        int inkColumns = 0;
        for (int x = 0; x < low.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < low.height() && !ink; ++y)
                ink = std::abs(qGray(low.pixel(x, y)) - qGray(background)) > 30;
            inkColumns += ink;
        }
        EXPECT_GT(inkColumns, low.width() * 8 / 10) << "no groove across the slider";
        // The two pictures differ at both ends, where the handle of each stands.
        int atLeft = 0, atRight = 0;
        for (int y = 0; y < low.height(); ++y)
            for (int x = 0; x < low.width(); ++x)
                if (low.pixel(x, y) != high.pixel(x, y)) {
                    atLeft += x < low.width() * 15 / 100;
                    atRight += x >= low.width() * 85 / 100;
                }
        EXPECT_GT(atLeft, 20) << "no handle at the left for 0";
        EXPECT_GT(atRight, 20) << "no handle at the right for 255";
    }
}

TEST(ColorPickerPanel, EveryMoveInTheAreaIsReportedAndTheSlidersFollow)
{
    uiApp();
    ColorPickerPanel panel;
    panel.setColor(QColor("#ff0000"));
    panel.show();
    QSignalSpy spy(&panel, &ColorPickerPanel::colorChanged);
    QWidget *area = panel.area();
    // Top-right corner is the full hue; bottom is black; left edge is white-to-black.
    drag(area, {QPoint(area->width() - 1, 0), QPoint(200, 40), QPoint(150, 40), QPoint(100, 40)});
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).value<QColor>(), QColor("#ff0000"));
    const QColor last = spy.last().at(0).value<QColor>();
    EXPECT_EQ(panel.color(), last);
    EXPECT_EQ(last.red(), panel.channelSlider(0)->value());
    EXPECT_EQ(last.green(), panel.channelSlider(1)->value());
    EXPECT_EQ(last.blue(), panel.channelSlider(2)->value());
    EXPECT_EQ(last.green(), last.blue()); // still a red hue, paler and darker
    EXPECT_GT(last.red(), last.green());

    click(area, QPoint(10, area->height() - 1));
    EXPECT_EQ(panel.color(), QColor(Qt::black));
}

TEST(ColorPickerPanel, SlidersAndHueReportAndKeepTheHueOfGreys)
{
    uiApp();
    ColorPickerPanel panel;
    panel.setColor(QColor("#000001"));
    QSignalSpy spy(&panel, &ColorPickerPanel::colorChanged);
    panel.channelSlider(0)->setValue(200);
    panel.channelSlider(2)->setValue(0);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<QColor>(), QColor(200, 0, 1));
    EXPECT_EQ(panel.color(), QColor(200, 0, 0));

    panel.show();
    QWidget *hue = panel.hueStrip();
    click(hue, QPoint(hue->width() / 3 + 3, hue->height() / 2));
    ASSERT_EQ(spy.count(), 3);
    const QColor green = panel.color();
    EXPECT_GT(green.green(), green.red()); // a third of the way round is green

    // A grey keeps the hue: moving back into the area is still green.
    panel.setColor(QColor(128, 128, 128));
    click(panel.area(), QPoint(panel.area()->width() - 1, 0));
    EXPECT_GT(panel.color().green(), panel.color().red());
    EXPECT_GT(panel.color().green(), panel.color().blue());
}

} // namespace
} // namespace brenlow::test
