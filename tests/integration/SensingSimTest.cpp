// The live-sensing road end to end: the application's shell over the real
// serial stack, against the device simulator on the virtual serial port. The
// header's USB button connects, the landing tiles open Sensing, and the cards
// show the device's converted values.

#include "app/Composition.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/usb/UsbConnection.h"
#include "protocol/Strings.h"
#include "sensing/SensingController.h"
#include "sensing/screens/BarChartScreen.h"
#include "sensing/screens/GaugesScreen.h"
#include "sensing/screens/SensingPage.h"
#include "settings/Locations.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "shell/landing/LandingView.h"
#include "shell/widgets/IconButtonWidget.h"
#include "shell/widgets/LottieButton.h"
#include "support/SimulatedDevice.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class TempLocations : public Locations {
public:
    explicit TempLocations(QString documents) : m_documents(std::move(documents)) {}
    QString documents() const override { return m_documents; }
    QString downloads() const override { return m_documents; }

private:
    QString m_documents;
};

// The tile of a landing or section page with this label key.
LottieButton *tile(QWidget *page, const QString &label)
{
    auto *view = qobject_cast<LandingView *>(page);
    if (!view)
        return nullptr;
    for (LottieButton *t : view->tiles())
        if (t->label() == label)
            return t;
    return nullptr;
}

class SensingSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "sensing_sim";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv); // kept for the process
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(assetsDir()));
        }
        ASSERT_TRUE(temp.isValid());
        CompositionParts parts;
        parts.dataDir = sourceDir();
        parts.assetsDir = assetsDir();
        parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        parts.shellServices = [this] { Registry::put<Locations>(std::make_unique<TempLocations>(temp.path())); };
        composeApplication(std::move(parts));
        device = &DeviceController::to();
        usb = &UsbConnection::to();
        sensing = &SensingController::to();
        simulator = std::make_unique<SimulatedDevice>();
        ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
        root = std::make_unique<QWidget>();
        root->resize(1400, 760);
        shell = std::make_unique<Shell>(root.get());
        home = shell->showHome(QStringLiteral("en_US"));
        root->show();
    }

    void TearDown() override
    {
        if (!usb)
            return;
        usb->disconnect();
        EXPECT_TRUE(waitUntil([&] { return !usb->isConnecting(); }));
        shell.reset();
        root.reset();
    }

    int count(const char *opcode) { return simulator->number(QStringLiteral("count ") + opcode); }

    Registry registry;
    QTemporaryDir temp;
    DeviceController *device = nullptr;
    UsbConnection *usb = nullptr;
    SensingController *sensing = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Shell> shell;
    QWidget *home = nullptr;
};

TEST_F(SensingSim, UsbThenScienceSensingShowsTheDevicesValuesUntilUnplugged)
{
    ASSERT_EQ(simulator->command(QStringLiteral("raw 30 00fa")), "ok"); // 25.0 °C

    auto *usbButton = home->findChild<IconButtonWidget *>(QStringLiteral("HeaderUsbButton"));
    ASSERT_NE(usbButton, nullptr);
    usbButton->click();
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));

    LottieButton *science = tile(home, QStringLiteral("SCIENCE"));
    ASSERT_NE(science, nullptr);
    QTest::mouseClick(science, Qt::LeftButton, {}, science->rect().center());
    ASSERT_EQ(shell->router().currentRoute(), "/ScienceNavigationView");
    LottieButton *sensingTile = tile(shell->router().top(), QStringLiteral("SENSING"));
    ASSERT_NE(sensingTile, nullptr);
    QTest::mouseClick(sensingTile, Qt::LeftButton, {}, sensingTile->rect().center());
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
    page->toolbar()->displayButton()->click();
    const auto entries = page->toolbar()->menuEntries();
    ASSERT_EQ(entries.size(), 3);
    entries[0]->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<BarChartScreen *>(page->displayPage()) != nullptr; }));
    auto *bars = qobject_cast<BarChartScreen *>(page->displayPage());
    bars->box()->playStopButton()->click();
    EXPECT_TRUE(waitUntil([&] { return sensing->data().barChart.values.size() == 13; }, 60000));
    EXPECT_TRUE(waitUntil([&] { return count("55") > requests + 14; }));
    EXPECT_EQ(sensing->data().barChart.values.size(), 13);

    // The cable goes: the placeholder sensors come back and the poll stops.
    simulator->unplug();
    EXPECT_TRUE(waitUntil([&] {
        return device->deviceId().isEmpty() && device->sensorsData().size() == 12 && !sensing->isPolling();
    }));
    EXPECT_FALSE(page->isLoading());
}

} // namespace
