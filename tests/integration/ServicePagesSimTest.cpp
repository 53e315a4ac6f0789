// The service pages end to end: the real serial stack, the shell's router and
// the pages' own buttons, against the device simulator on the virtual serial
// port.

#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/service/SerialNumberController.h"
#include "device/usb/LibSerialPortBackend.h"
#include "device/usb/UsbConnection.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/service/ManagementCommandView.h"
#include "shell/service/SerialNumberView.h"
#include "support/SimulatorScreensFixture.h"
#include "support/UserInput.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class ServicePagesSim : public SimulatorScreensFixture {
protected:
    void composed() override
    {
        landing = &LandingController::to();
        serialNumber = &Registry::get<SerialNumberController>();
    }
    QStringList simulatorOptions() const override { return {"--serial", "2023070042"}; }

    QByteArray logBytes() const
    {
        QFile file(temp.path() + QStringLiteral("/Corbanel/Brenlow/SerialSnLog/SerialSnLog.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A click on the control once the pointer reaches it: a page the router
    // has just pushed is under the pointer once it is laid out.
    static void clickOnceReached(QWidget *control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(waitUntil([&] {
            QWidget *hit = control->isVisible() ? test::widgetAt(control, test::centreOf(control)) : nullptr;
            return hit && (hit == control || control->isAncestorOf(hit));
        })) << control->objectName().toStdString();
        test::click(control);
    }

    LandingController *landing = nullptr;
    SerialNumberController *serialNumber = nullptr;
};

TEST_F(ServicePagesSim, SerialNumberPageReadsFlashesAndLogsTheNumber)
{
    auto *page = qobject_cast<SerialNumberView *>(shell->router().push(QStringLiteral("/SerialNumber")));
    ASSERT_NE(page, nullptr);
    HeaderUsbBluetooth *header = page->header();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleText(), "Serial Number programming");
    EXPECT_EQ(header->configurationButton(), nullptr);
    EXPECT_EQ(header->bluetoothButton(), nullptr);
    ASSERT_NE(header->usbButton(), nullptr);

    ASSERT_NO_FATAL_FAILURE(clickOnceReached(header->usbButton()));
    ASSERT_TRUE(waitUntil([&] { return device->snNumber() == "2023070042" && !usb->isConnecting(); }));
    // Connected, the bar is still the page's: the title and the USB button alone.
    ASSERT_TRUE(waitUntil([&] { return header->usbButton()->fillColor() == HeaderUsbBluetooth::kConnected; }));
    EXPECT_EQ(header->titleText(), "Serial Number programming");
    EXPECT_EQ(header->bluetoothButton(), nullptr);
    test::click(page->readButton());
    EXPECT_EQ(page->hardwareSnField()->text(), "2023070042");
    test::click(page->loadLastButton());
    EXPECT_EQ(page->newSnField()->text(), "2023070001");

    const int statusBefore = count("10");
    test::click(page->flashButton());
    ASSERT_TRUE(waitUntil([&] { return count("9b") == 1; }));
    // The device echoes the number only; the application asks for the status
    // that carries the new one.
    ASSERT_TRUE(waitUntil([&] { return page->newSnField()->text() == "2023070002"; }));
    EXPECT_EQ(device->snNumber(), "2023070001");
    EXPECT_GT(count("10"), statusBefore);
    EXPECT_EQ(logBytes(), QByteArray("{\"password\":\"8406\",\"data\":[\n2023070000,\n2023070001\n]\n}"));

    // While the page is open a status reply mirrors the speaker only. The
    // settings stand for a change made on the device: no control of this page
    // sends them.
    ASSERT_TRUE(landing->speaker());
    ASSERT_TRUE(landing->temperatureUnitIsC());
    ASSERT_TRUE(Helpers::writeValue(Command::frame(Command::SET_DEVICE_SETTINGS, QStringLiteral("0209"))));
    ASSERT_TRUE(waitUntil([&] { return !landing->speaker(); }));
    EXPECT_TRUE(landing->temperatureUnitIsC());

    // Closed, the page gives the settings back to the status replies and the
    // landing page's bar is itself again.
    shell->router().pop();
    EXPECT_FALSE(serialNumber->isSerialNumberView());
    auto *developer = qobject_cast<ManagementCommandView *>(shell->router().push(QStringLiteral("/ManagementCommand")));
    ASSERT_NE(developer, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickOnceReached(developer->button(QStringLiteral("Get status"))));
    EXPECT_TRUE(waitUntil([&] { return !landing->temperatureUnitIsC(); }));
    shell->router().pop();
    auto *home = qobject_cast<LandingView *>(shell->router().top());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        return home->header()->titleText() == "BrenLow" && home->header()->configurationButton() != nullptr;
    }));
    EXPECT_EQ(home->header()->usbButton()->fillColor(), HeaderUsbBluetooth::kConnected);
}

TEST_F(ServicePagesSim, DeveloperPageCommandsReachTheDevice)
{
    // Connected from the landing page's bar, as a user does before opening the page.
    ASSERT_TRUE(connectByUsb());
    auto *page = qobject_cast<ManagementCommandView *>(shell->router().push(QStringLiteral("/ManagementCommand")));
    ASSERT_NE(page, nullptr);
    const int status = count("10");
    const int values = count("55");
    ASSERT_NO_FATAL_FAILURE(clickOnceReached(page->button(QStringLiteral("Get status"))));
    ASSERT_TRUE(waitUntil([&] { return count("10") > status; }));
    ASSERT_NO_FATAL_FAILURE(clickOnceReached(page->button(QStringLiteral("Get all sensors values"))));
    EXPECT_TRUE(waitUntil([&] { return count("55") > values; }));
}

} // namespace
