// The device settings end to end: the header's USB button, the Configuration
// dialog's own controls and Apply, over the real serial stack to the device
// simulator on the virtual serial port, and back through its status replies.

#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/usb/UsbConnection.h"
#include "protocol/SenderParser.h"
#include "settings/DeviceSettingsBytes.h"
#include "settings/LandingController.h"
#include "shell/Router.h"
#include "shell/configuration/ConfigurationDialog.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/service/ManagementCommandView.h"
#include "shell/widgets/IconButtonWidget.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"

#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class SettingsSim : public SimulatorScreensFixture {
protected:
    void composed() override { landing = &LandingController::to(); }

    // The header's buttons are rebuilt on every device change: look them up each time.
    HeaderUsbBluetooth *header() const { return home->findChild<HeaderUsbBluetooth *>(); }
    QColor usbColour() const { return header()->usbButton() ? header()->usbButton()->fillColor() : QColor(); }

    LandingController *landing = nullptr;
};

TEST_F(SettingsSim, AppliedSettingsReachTheDeviceAndComeBackInItsStatus)
{
    ASSERT_NE(header(), nullptr);
    ASSERT_TRUE(connectByUsb());
    ASSERT_TRUE(waitUntil([&] { return usbColour() == HeaderUsbBluetooth::kConnected; }));
    EXPECT_EQ(usbColour(), QColor("#569FA8"));

    click(header()->configurationButton());
    auto *dialog = qobject_cast<ConfigurationDialog *>(shell->router().top());
    ASSERT_NE(dialog, nullptr);
    // The volume by keyboard once a click on its track has focused it: to the
    // end, then two steps back.
    auto *volume = dialog->findChild<QSlider *>("ConfigurationVolume");
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(wheelIntoView(volume));
    click(volume, QPoint(volume->width() - 4, volume->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return volume->hasFocus(); }));
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Left, Qt::Key_Left})
        pressKey(volume, key);
    ASSERT_EQ(volume->value(), 6);
    auto *fahrenheit = dialog->findChild<QPushButton *>("ConfigurationFahrenheit");
    ASSERT_TRUE(wheelIntoView(fahrenheit));
    click(fahrenheit);
    ASSERT_EQ(dialog->data().speakerVolume, "101");
    ASSERT_FALSE(dialog->data().temperatureUnitIsC);
    const int settingsFrames = simulator->number("count dd");
    const DialogData chosen = dialog->data();
    click(dialog->findChild<QWidget *>("ConfigurationApply")->findChild<QPushButton *>());
    ASSERT_TRUE(waitUntil([&] { return shell->router().depth() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return simulator->number("count dd") == settingsFrames + 1; }));
    const QString sent = deviceSettingsCommand(chosen.deviceValues());
    const QString state = simulator->command("state");
    EXPECT_TRUE(state.contains("settings=" + sent.mid(6, 4), Qt::CaseInsensitive)) << state.toStdString();

    // Forget them here; the device's next status reply, asked for with the
    // developer page's "Get status", brings them back.
    landing->setSpeakerVolume("000");
    landing->setTemperatureUnitIsC(true);
    auto *developer = qobject_cast<ManagementCommandView *>(shell->router().push(QStringLiteral("/ManagementCommand")));
    ASSERT_NE(developer, nullptr);
    test::click(developer->button(QStringLiteral("Get status")));
    EXPECT_TRUE(waitUntil([&] { return landing->speakerVolume() == "101" && !landing->temperatureUnitIsC(); }));
    shell->router().pop();

    ASSERT_TRUE(waitUntil([&] { return header()->usbButton() && header()->usbButton()->isVisible(); }));
    click(header()->usbButton());
    EXPECT_TRUE(waitUntil([&] { return device->deviceName().isEmpty() && usbColour() == HeaderUsbBluetooth::kIdle; }));
}

// A device that answers nothing on the port the USB button opens. While the
// port is tried the header shows the attempt (the busy ring round an idle USB
// button) and never a connection, and Apply in the Configuration dialog sends
// the device nothing; once the time-out has passed the port is closed and the
// window says that no device answered on USB. The device received nothing but
// the handshake's sensor-id requests.
class SilentPortSim : public SettingsSim {
protected:
    QStringList simulatorOptions() const override { return {QStringLiteral("--silent")}; }
};

TEST_F(SilentPortSim, UsbOnASilentPortEndsWithAMessageAndNoConnection)
{
    bool shownConnected = false;
    // Every wait below also watches the header for a connection.
    const auto watching = [&](const std::function<bool()> &condition) {
        return waitUntil([&] {
            shownConnected = shownConnected || usbColour() == HeaderUsbBluetooth::kConnected;
            return condition();
        });
    };
    QWidget *button = nullptr;
    ASSERT_TRUE(watching([&] {
        button = header() ? header()->usbButton() : nullptr;
        return button && button->isVisible();
    }));
    click(button);
    ASSERT_TRUE(watching([&] { return header()->usbBusyRing() && header()->usbBusyRing()->isVisible(); }));
    EXPECT_EQ(usbColour(), HeaderUsbBluetooth::kIdle);
    EXPECT_EQ(device->deviceId(), "");

    // The settings applied meanwhile stay here.
    click(header()->configurationButton());
    auto *dialog = qobject_cast<ConfigurationDialog *>(shell->router().top());
    ASSERT_NE(dialog, nullptr);
    auto *fahrenheit = dialog->findChild<QPushButton *>("ConfigurationFahrenheit");
    ASSERT_TRUE(wheelIntoView(fahrenheit));
    click(fahrenheit);
    click(dialog->findChild<QWidget *>("ConfigurationApply")->findChild<QPushButton *>());
    ASSERT_TRUE(watching([&] { return shell->router().depth() == 1; }));
    ASSERT_TRUE(usb->isOpen()) << "still tried after the dialog";

    ASSERT_TRUE(watching([&] { return windowSays("No_device_answered_on_USB"); }));
    EXPECT_FALSE(usb->isOpen());
    EXPECT_TRUE(watching([&] { return header()->usbBusyRing() == nullptr; })) << "the attempt is over";
    EXPECT_EQ(usbColour(), HeaderUsbBluetooth::kIdle);
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_FALSE(shownConnected);
    EXPECT_GT(count("aa"), 0);
    for (const char *opcode : {"dd", "10", "55", "70", "cc", "63"})
        EXPECT_EQ(count(opcode), 0) << opcode;
    EXPECT_EQ(simulator->number(QStringLiteral("bad")), 0) << "nothing that is no frame either";
}

} // namespace
