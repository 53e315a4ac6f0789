// The device settings end to end: the header's USB button, the Configuration
// dialog's own controls and Apply, over the real serial stack to the device
// simulator on the virtual serial port, and back through its status replies.

#include "app/Composition.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/usb/UsbConnection.h"
#include "protocol/SenderParser.h"
#include "protocol/Strings.h"
#include "settings/DeviceSettingsBytes.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "shell/configuration/ConfigurationDialog.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/SimulatedDevice.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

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

class SettingsSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "settings_sim";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv); // kept for the process
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(assetsDir()));
        }
        ASSERT_TRUE(temp.isValid());
        CompositionParts parts;
        parts.assetsDir = assetsDir();
        parts.systemLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        parts.shellServices = [this] { Registry::put<Locations>(std::make_unique<TempLocations>(temp.path())); };
        composeApplication(std::move(parts));
        landing = &LandingController::to();
        device = &DeviceController::to();
        usb = &UsbConnection::to();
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

    // The header's buttons are rebuilt on every device change: look them up each time.
    HeaderUsbBluetooth *header() const { return home->findChild<HeaderUsbBluetooth *>(); }
    QColor usbColour() const { return header()->usbButton() ? header()->usbButton()->fillColor() : QColor(); }

    Registry registry;
    QTemporaryDir temp;
    LandingController *landing = nullptr;
    DeviceController *device = nullptr;
    UsbConnection *usb = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Shell> shell;
    QWidget *home = nullptr;
};

TEST_F(SettingsSim, AppliedSettingsReachTheDeviceAndComeBackInItsStatus)
{
    ASSERT_NE(header(), nullptr);
    header()->usbButton()->click();
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));
    ASSERT_TRUE(waitUntil([&] { return usbColour() == HeaderUsbBluetooth::kConnected; }));
    EXPECT_EQ(usbColour(), QColor("#569FA8"));

    header()->configurationButton()->click();
    auto *dialog = qobject_cast<ConfigurationDialog *>(shell->router().top());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QSlider *>("ConfigurationVolume")->setValue(6);
    dialog->findChild<QPushButton *>("ConfigurationFahrenheit")->click();
    ASSERT_EQ(dialog->data().speakerVolume, "101");
    ASSERT_FALSE(dialog->data().temperatureUnitIsC);
    const int settingsFrames = simulator->number("count dd");
    const DialogData chosen = dialog->data();
    dialog->findChild<QWidget *>("ConfigurationApply")->findChild<QPushButton *>()->click();
    ASSERT_TRUE(waitUntil([&] { return shell->router().depth() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return simulator->number("count dd") == settingsFrames + 1; }));
    const QString sent = deviceSettingsCommand(chosen.deviceValues());
    const QString state = simulator->command("state");
    EXPECT_TRUE(state.contains("settings=" + sent.mid(6, 4), Qt::CaseInsensitive)) << state.toStdString();

    // Forget them here; the device's next status reply brings them back.
    landing->setSpeakerVolume("000");
    landing->setTemperatureUnitIsC(true);
    ASSERT_TRUE(Helpers::writeValue(Command::frame(Command::GET_STATUS)));
    EXPECT_TRUE(waitUntil([&] { return landing->speakerVolume() == "101" && !landing->temperatureUnitIsC(); }));

    header()->usbButton()->click();
    EXPECT_TRUE(waitUntil([&] { return device->deviceName().isEmpty() && usbColour() == HeaderUsbBluetooth::kIdle; }));
}

} // namespace
