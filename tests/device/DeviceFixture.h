#pragma once

// A fresh core for each test of the device layer: registry, virtual time, the
// device store, the settings, the reply parser and two fake links that record
// what is written to them, started as the application starts but without any
// mode (tests/app/AppFixture.h adds them).

#include "support/TestPaths.h"
#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Navigation.h"
#include "core/Registry.h"
#include "device/AnimationMemoryHelpers.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/UnitCascade.h"
#include "device/service/SerialNumberController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Sensors.h"
#include "protocol/Strings.h"
#include "device/replies/Talvane.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include "support/DeviceCore.h"
#include "support/QtPrinters.h"
#include "support/RecordingLink.h"
#include "support/Replies.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace brenlow::test {

// A row of live values: (sensor id, value) pairs with the sensors' catalogue entries.
inline OnlineData onlineRow(qint64 sampleNumber, const QList<std::pair<qint64, double>> &values)
{
    OnlineData r;
    r.sampleNumber = sampleNumber;
    for (auto [id, value] : values) {
        SensorData entry = Sensors::getSensorData(id);
        entry.value = value;
        r.data.append(entry);
    }
    return r;
}

class DeviceFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadStringTable()); }

    // Also called again inside a test that needs a second fresh start.
    void SetUp() override
    {
        registry.reset();
        registry.emplace();
        usb = RecordingLink();
        ble = RecordingLink();
        scheduler = &compose();
        landing = &Registry::get<LandingController>();
        device = &Registry::get<DeviceController>();
        serialNumber = &Registry::get<SerialNumberController>();
        parser = &Registry::get<ResponseParser>();
    }

    virtual ManualScheduler &compose() { return registerDeviceCore(&usb, &ble); }

    void TearDown() override
    {
        registry.reset();
    }

    void connectUsb() { device->setDevice("usb", "usb", "USB"); }
    void connectBle() { device->setDevice("A1B2-C3", "Velmora 12", "BLE"); }

    // A reply frame: "2e69" + opcode and body + checksum.
    static QString reply(const QString &opcodeAndBody)
    {
        return replyFrame(quint8(opcodeAndBody.left(2).toUInt(nullptr, 16)), opcodeAndBody.mid(2));
    }
    static QString frame(quint8 opcode, const QString &payload = {}) { return Command::frame(opcode, payload); }

    void feed(const QString &chunk) { parser->pushBuffer(chunk); }

    // Sensor ids as the 0x82 reply gives them, then the catalogue entries.
    void giveSensors(const QList<int> &ids) { feed(sensorIdsReply(ids)); }

    // All written frames, over both links, in order.
    QStringList sent() const { return usb.frames + ble.frames; }

    std::optional<Registry> registry;
    ManualScheduler *scheduler = nullptr;
    LandingController *landing = nullptr;
    DeviceController *device = nullptr;
    SerialNumberController *serialNumber = nullptr;
    ResponseParser *parser = nullptr;
    RecordingLink usb;
    RecordingLink ble;
};

} // namespace brenlow::test
