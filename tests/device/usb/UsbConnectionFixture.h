#pragma once

// The USB link over the byte-level fake port, in virtual time: the fake port
// offers a plain serial port and a USB to UART bridge, and the registry's
// services start on it. A fixture says what starts: the device layer alone or
// the whole application.

#include "support/TestPaths.h"
#include "device/usb/FakeSerialBackend.h"
#include "device/usb/UsbConnection.h"

#include "app/CoreComposition.h"
#include "core/Hex.h"
#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Strings.h"
#include "support/Replies.h"

#include <gtest/gtest.h>

namespace brenlow::test {

// A reply frame as the port delivers it.
inline QByteArray reply(const QString &opcode, const QString &payload)
{
    return Hex::decode(replyFrame(quint8(opcode.toUInt(nullptr, 16)), payload)).value();
}

// The sensor-id reply: 17 id bytes, unused ones 0.
inline QByteArray idsReply(const QList<int> &ids) { return Hex::decode(sensorIdsReply(ids)).value(); }

// The fake port's record of a command written to it.
inline QString writeCall(quint8 opcode) { return QStringLiteral("write ") + Command::frame(opcode); }

class UsbConnectionFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(assetsDir()));
        }
    }

    void SetUp() override
    {
        auto backend = std::make_unique<FakeSerialBackend>();
        port = backend.get();
        CompositionParts parts;
        parts.scheduler = std::make_unique<ManualScheduler>();
        parts.usbBackend = std::move(backend);
        parts.assetsDir = assetsDir();
        parts.systemLocale = QLocale(QLocale::English);
        scheduler = &static_cast<ManualScheduler &>(compose(std::move(parts)));
        device = &Registry::get<DeviceController>();
        parser = &Registry::get<ResponseParser>();
        usb = &Registry::get<UsbConnection>();
        port->setPorts({{QStringLiteral("/dev/ttyS0"), QStringLiteral("ttyS0")},
                        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB to UART Bridge")}});
    }

    void TearDown() override
    {
        // Lets a running handshake see the end of its connection and finish.
        usb->disconnect();
        scheduler->advance(1000);
        MyApp::to().clearAllEvents();
    }

    // Starts the services on the parts and returns their scheduler.
    virtual Scheduler &compose(CompositionParts parts) = 0;

    // Connects and lets the device answer the sensor-id request, until the
    // handshake has ended.
    void connectReady()
    {
        usb->connect();
        port->feed(idsReply({30, 51, 84}));
        scheduler->advance(UsbConnection::kSensorIdRetryMs + UsbConnection::kStatusWaitMs + UsbConnection::kSettleMs);
        ASSERT_FALSE(usb->isConnecting());
        ASSERT_TRUE(device->isReady());
    }

    Registry registry;
    ManualScheduler *scheduler = nullptr;
    DeviceController *device = nullptr;
    ResponseParser *parser = nullptr;
    FakeSerialBackend *port = nullptr;
    UsbConnection *usb = nullptr;
};

} // namespace brenlow::test
