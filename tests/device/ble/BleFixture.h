#pragma once

// The core of the device layer (the application's start without the modes) with
// its Bluetooth link over the fake central, whose device is the simulator, in
// virtual time. tests/app/AppBleFixture.h adds the modes.

#include "FakeBleCentral.h"

#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/ble/BluetoothConnection.h"
#include "device/ble/BluetoothController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"

#include "support/DeviceCore.h"
#include "support/QtPrinters.h"
#include "support/RecordingLink.h"

#include <gtest/gtest.h>

#include <optional>

namespace brenlow::test {

inline const QList<qint64> kPlaceholderSensors{54, 82, 83, 51, 23, 84, 21, 33, 33, 30, 85, 24};

class BleFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable()); }

    void start(const QDateTime &utc = QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC))
    {
        registry.emplace();
        central = std::make_unique<FakeBleCentral>();
        scheduler = &compose(utc);
        device = &DeviceController::to();
        controller = &BluetoothController::to();
        link = &BluetoothConnection::to();
        parser = &Registry::get<ResponseParser>();
        controller->init();
    }

    virtual ManualScheduler &compose(const QDateTime &utc)
    {
        return registerDeviceCore(&usb, nullptr, utc, central.get());
    }

    void SetUp() override { start(); }

    void TearDown() override
    {
        // Running handshakes end within the watchdog; none may outlive the scheduler.
        if (scheduler) {
            link->disconnect(device->deviceId());
            scheduler->advance(10000);
            EXPECT_EQ(controller->runningHandshakes(), 0);
        }
        central.reset();
        registry.reset();
    }

    void see(const QString &name, const QString &address, int rssi = -60, QList<QByteArray> data = {})
    {
        central->advertise({address, name, rssi, std::move(data)});
        scheduler->runDue();
    }

    // Scans, finds the simulated device and connects to it as the device list
    // does; returns when "connected" has been reported (the handshake runs on).
    void connectDevice(const QString &name = QStringLiteral("Velmora 12"))
    {
        link->startScan();
        see(name, central->deviceAddress());
        link->stopScan();
        device->setIsConnecting(true);
        link->connect(central->deviceAddress());
        scheduler->runDue();
    }

    static QString frame(quint8 opcode, const QString &payload = {}) { return Command::frame(opcode, payload); }

    std::optional<Registry> registry;
    std::unique_ptr<FakeBleCentral> central;
    RecordingLink usb;
    ManualScheduler *scheduler = nullptr;
    DeviceController *device = nullptr;
    BluetoothController *controller = nullptr;
    BluetoothConnection *link = nullptr;
    ResponseParser *parser = nullptr;
};

} // namespace brenlow::test
