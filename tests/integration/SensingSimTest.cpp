// The live-sensing road end to end: the application's shell over the real
// serial stack, against the device simulator on the virtual serial port. The
// header's USB button connects, the landing tiles open Sensing, and the cards
// show the device's converted values.

#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "sensing/SensingController.h"
#include "sensing/screens/BarChartScreen.h"
#include "sensing/screens/GaugeValues.h"
#include "sensing/screens/GaugesScreen.h"
#include "sensing/screens/SensingPage.h"
#include "settings/UnitText.h"
#include "shell/Router.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/LottieButton.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class SensingSim : public SimulatorScreensFixture {
protected:
    void composed() override { sensing = &SensingController::to(); }

    SensingController *sensing = nullptr;
};

TEST_F(SensingSim, UsbThenScienceSensingShowsTheDevicesValuesUntilUnplugged)
{
    ASSERT_EQ(simulator->command(QStringLiteral("raw 30 00fa")), "ok"); // 25.0 °C

    // The header is made anew once the page has read the settings: its
    // button is clicked once it shows.
    IconButtonWidget *usbButton = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        usbButton = home->findChild<IconButtonWidget *>(QStringLiteral("HeaderUsbButton"));
        return usbButton && usbButton->isVisible();
    }));
    assertHitOwner(usbButton);
    click(usbButton);
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));

    LottieButton *science = tile(home, QStringLiteral("SCIENCE"));
    ASSERT_NE(science, nullptr);
    click(science);
    ASSERT_EQ(shell->router().currentRoute(), "/ScienceNavigationView");
    LottieButton *sensingTile = tile(shell->router().top(), QStringLiteral("SENSING"));
    ASSERT_NE(sensingTile, nullptr);
    click(sensingTile);
    auto *page = qobject_cast<SensingPage *>(shell->router().top());
    ASSERT_NE(page, nullptr);

    // The ambient temperature card (the colour circle) shows the pinned value.
    const auto card = [&]() -> GaugeDisplayWidget * {
        auto *gauges = qobject_cast<GaugesScreen *>(page->displayPage());
        return gauges && gauges->cards().size() == 4 ? gauges->cards()[2] : nullptr;
    };
    EXPECT_TRUE(waitUntil([&] { return card() && card()->gauge()->valueLabel() == "25 °C"; }))
        << (card() ? card()->gauge()->valueLabel().toStdString() : std::string("no card"));
    const int requests = count("55");
    EXPECT_TRUE(waitUntil([&] { return count("55") >= requests + 2; }));

    // Bars, then play: one value a second, never more than 13.
    click(page->toolbar()->displayButton());
    const auto entries = page->toolbar()->menuEntries();
    ASSERT_EQ(entries.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return entries[0]->isVisible(); }));
    click(entries[0]);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<BarChartScreen *>(page->displayPage()) != nullptr; }));
    auto *bars = qobject_cast<BarChartScreen *>(page->displayPage());
    click(bars->box()->playStopButton());
    EXPECT_TRUE(waitUntil([&] { return sensing->data().barChart.values.size() == 13; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return count("55") > requests + 14; }));
    EXPECT_EQ(sensing->data().barChart.values.size(), 13);

    // The cable goes: the placeholder sensors come back and the poll stops.
    simulator->unplug();
    EXPECT_TRUE(waitUntil([&] {
        return device->deviceId().isEmpty() && device->sensorsData().size() == 12 && !sensing->isPolling();
    }));
    EXPECT_FALSE(page->isLoading());

    // Back on the gauges, none shows a reading: nothing is measured any more.
    click(page->toolbar()->displayButton());
    const auto again = page->toolbar()->menuEntries();
    ASSERT_EQ(again.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return again[1]->isVisible(); }));
    click(again[1]);
    ASSERT_TRUE(waitUntil([&] { return card() != nullptr; }));
    auto *gauges = qobject_cast<GaugesScreen *>(page->displayPage());
    for (GaugeDisplayWidget *shown : gauges->cards())
        EXPECT_EQ(UnitText::plain(shown->gauge()->valueLabel()),
                  GaugeValues::kNoReading + u' ' + shown->gaugeInputs().unit);
}

} // namespace
