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
#include "device/DeviceLink.h"
#include "device/SendPath.h"
#include "device/UnitCascade.h"
#include "device/service/SerialNumberController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Strings.h"
#include "device/replies/Talvane.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include "support/DeviceCore.h"
#include "support/QtPrinters.h"
#include "support/RecordingLink.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace brenlow::test {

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
    static QString reply(const QString &opcodeAndBody) { return *SenderParser::withChecksum("2e69" + opcodeAndBody); }
    static QString frame(quint8 opcode, const QString &payload = {}) { return Command::frame(opcode, payload); }

    void feed(const QString &chunk) { parser->pushBuffer(chunk); }

    // Sensor ids as the 0x82 reply gives them, then the catalogue entries.
    void giveSensors(const QList<int> &ids)
    {
        QString body = "82";
        for (int i = 0; i < 17; ++i)
            body += QString::number(i < ids.size() ? ids[i] : 0, 16).rightJustified(2, '0');
        feed(reply(body));
    }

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

// Builds the 58-character payload of a status reply, field by field.
struct StatusFields {
    QString eventCode = "00";
    QString devTypeCode = "a3";
    QString firmware = "0106";
    QString mainMode = "00";
    QString experimentsCount = "00";
    QString sensorsMask = "0007";
    QString rateCode = "02";
    QString samplesCode = "01";
    QString snPart1 = "23";
    QString snPart2 = "07";
    QString snPart3 = "0001";
    QString uploadAck = "01";
    QString animationSlot = "07";
    QString settingsByte1 = "51";
    QString settingsByte2 = "09";

    QString payload() const
    {
        return eventCode + devTypeCode + firmware + mainMode + experimentsCount + sensorsMask + rateCode + samplesCode +
               QString(16, '0') + snPart1 + snPart2 + snPart3 + uploadAck + animationSlot + QString(6, '0') +
               settingsByte1 + settingsByte2;
    }
    QString frame() const { return *SenderParser::withChecksum("2e6983" + payload()); }
};

} // namespace brenlow::test
