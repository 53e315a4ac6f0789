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
