// The service pages end to end: the real serial stack, the shell's router and
// the pages' own buttons, against the device simulator on the virtual serial
// port.

#include "app/Composition.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/service/SerialNumberController.h"
#include "device/usb/LibSerialPortBackend.h"
#include "device/usb/UsbConnection.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Strings.h"
#include "settings/LandingController.h"
#include "settings/Locations.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/Shell.h"
#include "shell/header/HeaderUsbBluetooth.h"
#include "shell/landing/LandingView.h"
#include "shell/service/ManagementCommandView.h"
#include "shell/service/SerialNumberView.h"
#include "support/SimulatedDevice.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

class ServicePagesSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "service_sim";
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
        parts.shellServices = [this] {
            Registry::put<Locations>(std::make_unique<TempLocations>(temp.path()));
        };
        composeApplication(std::move(parts));
        landing = &LandingController::to();
        device = &DeviceController::to();
        serialNumber = &Registry::get<SerialNumberController>();
        usb = &UsbConnection::to();
        simulator = std::make_unique<SimulatedDevice>(QStringList{"--serial", "2023070042"});
        ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
        root = std::make_unique<QWidget>();
        root->resize(1400, 760);
        shell = std::make_unique<Shell>(root.get());
        shell->showHome(QStringLiteral("en_US"));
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

    QByteArray logBytes() const
    {
        QFile file(temp.path() + QStringLiteral("/Corbanel/Brenlow/SerialSnLog/SerialSnLog.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    Registry registry;
    QTemporaryDir temp;
    LandingController *landing = nullptr;
    DeviceController *device = nullptr;
    SerialNumberController *serialNumber = nullptr;
    UsbConnection *usb = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Shell> shell;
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

    header->usbButton()->click();
    ASSERT_TRUE(waitUntil([&] { return device->snNumber() == "2023070042" && !usb->isConnecting(); }));
    // Connected, the bar is still the page's: the title and the USB button alone.
    ASSERT_TRUE(waitUntil([&] { return header->usbButton()->fillColor() == HeaderUsbBluetooth::kConnected; }));
    EXPECT_EQ(header->titleText(), "Serial Number programming");
    EXPECT_EQ(header->bluetoothButton(), nullptr);
    page->readButton()->click();
    EXPECT_EQ(page->hardwareSnField()->text(), "2023070042");
    page->loadLastButton()->click();
    EXPECT_EQ(page->newSnField()->text(), "2023070001");

    const int statusBefore = count("10");
    page->flashButton()->click();
    ASSERT_TRUE(waitUntil([&] { return count("9b") == 1; }));
    // The device echoes the number only; the new one comes with the next status.
    ASSERT_TRUE(Helpers::writeValue(Command::frame(Command::GET_STATUS)));
    ASSERT_TRUE(waitUntil([&] { return page->newSnField()->text() == "2023070002"; }));
    EXPECT_GT(count("10"), statusBefore);
    EXPECT_EQ(logBytes(), QByteArray("{\"password\":\"8406\",\"data\":[\n2023070000,\n2023070001\n]\n}"));

    // While the page is open a status reply mirrors the speaker only.
    ASSERT_TRUE(landing->speaker());
    ASSERT_TRUE(landing->temperatureUnitIsC());
    ASSERT_TRUE(Helpers::writeValue(Command::frame(Command::SET_DEVICE_SETTINGS, QStringLiteral("0209"))));
    ASSERT_TRUE(waitUntil([&] { return !landing->speaker(); }));
    EXPECT_TRUE(landing->temperatureUnitIsC());

    // Closed, the page gives the settings back to the status replies and the
    // landing page's bar is itself again.
    shell->router().pop();
    EXPECT_FALSE(serialNumber->isSerialNumberView());
    ASSERT_TRUE(Helpers::writeValue(Command::frame(Command::GET_STATUS)));
    EXPECT_TRUE(waitUntil([&] { return !landing->temperatureUnitIsC(); }));
    auto *home = qobject_cast<LandingView *>(shell->router().top());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        return home->header()->titleText() == "BrenLow" && home->header()->configurationButton() != nullptr;
    }));
    EXPECT_EQ(home->header()->usbButton()->fillColor(), HeaderUsbBluetooth::kConnected);
}

TEST_F(ServicePagesSim, DeveloperPageCommandsReachTheDevice)
{
    usb->connect();
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));
    auto *page = qobject_cast<ManagementCommandView *>(shell->router().push(QStringLiteral("/ManagementCommand")));
    ASSERT_NE(page, nullptr);
    const int status = count("10");
    const int values = count("55");
    page->button(QStringLiteral("Get status"))->click();
    ASSERT_TRUE(waitUntil([&] { return count("10") > status; }));
    page->button(QStringLiteral("Get all sensors values"))->click();
    EXPECT_TRUE(waitUntil([&] { return count("55") > values; }));
}

} // namespace
