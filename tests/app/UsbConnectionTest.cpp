// The USB link over the byte-level fake port, in virtual time: which port it
// opens, the order of the connection steps, the read poll, writes, and what an
// unplug or a disconnect leaves behind.

#include "support/TestPaths.h"
#include "device/usb/FakeSerialBackend.h"
#include "device/usb/UsbConnection.h"

#include "app/Composition.h"
#include "core/Hex.h"
#include "core/ManualScheduler.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Strings.h"
#include "settings/Translations.h"
#include "support/QtPrinters.h"
#include "support/Replies.h"

#include <gtest/gtest.h>

using namespace brenlow;

namespace {

using Op = FakeSerialBackend::Operation;

const QList<qint64> kPlaceholderSensors{54, 82, 83, 51, 23, 84, 21, 33, 33, 30, 85, 24};

QByteArray reply(const QString &opcode, const QString &payload)
{
    return Hex::decode(brenlow::test::replyFrame(quint8(opcode.toUInt(nullptr, 16)), payload)).value();
}

// The sensor-id reply: 17 id bytes, unused ones 0.
QByteArray idsReply(const QList<int> &ids) { return Hex::decode(brenlow::test::sensorIdsReply(ids)).value(); }

QString writeCall(quint8 opcode) { return QStringLiteral("write ") + Command::frame(opcode); }

class UsbConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(brenlow::test::assetsDir()));
        }
    }

    void SetUp() override
    {
        auto backend = std::make_unique<FakeSerialBackend>();
        port = backend.get();
        CompositionParts parts;
        parts.scheduler = std::make_unique<ManualScheduler>();
        parts.usbBackend = std::move(backend);
        parts.assetsDir = brenlow::test::assetsDir();
        parts.systemLocale = QLocale(QLocale::English);
        scheduler = &static_cast<ManualScheduler &>(composeApplication(std::move(parts)));
        device = &Registry::get<DeviceController>();
        dataLogging = &Registry::get<DataLoggingController>();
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
    DataLoggingController *dataLogging = nullptr;
    ResponseParser *parser = nullptr;
    FakeSerialBackend *port = nullptr;
    UsbConnection *usb = nullptr;
};

TEST_F(UsbConnectionTest, ConnectsInOrderAndAsksForTheSensorIdsUntilTheDeviceAnswers)
{
    device->setSensorsId({99});
    dataLogging->setShowDownloadModal(true);
    dataLogging->noteAnnotationsRef().append(NoteData{});
    CropData marker;
    marker.id = 3;
    dataLogging->setMarkBarAnnotation(marker);
    const QString idRequest = writeCall(Command::GET_ALL_SENSORS_ID);
    ASSERT_EQ(idRequest, "write 4714aafb");

    usb->connect();
    // Opened and configured, then the connection is recorded before the device
    // has said anything, and the first request goes out.
    EXPECT_EQ(port->calls(), (QStringList{"list", "open /dev/ttyUSB0", "configure", idRequest, "drain"}));
    EXPECT_TRUE(port->isConfigured());
    EXPECT_EQ(device->deviceId(), "usb");
    EXPECT_EQ(device->deviceName(), "usb");
    EXPECT_EQ(device->connectionType(), "USB");
    EXPECT_TRUE(device->sensorsId().isEmpty()) << "the previous device's state is cleared";
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_TRUE(dataLogging->noteAnnotations().isEmpty());
    EXPECT_EQ(dataLogging->markBarAnnotation(), CropData::empty());
    EXPECT_TRUE(usb->isConnecting());

    // No answer: the request again every 150 ms, and nothing else.
    port->clearCalls();
    scheduler->advance(UsbConnection::kSensorIdRetryMs - 1);
    EXPECT_TRUE(port->calls().isEmpty());
    scheduler->advance(1);
    scheduler->advance(3 * UsbConnection::kSensorIdRetryMs);
    EXPECT_EQ(port->calls(), (QStringList{idRequest, "drain", idRequest, "drain", idRequest, "drain", idRequest, "drain"}));

    // A second connect while the handshake runs changes nothing.
    port->clearCalls();
    usb->connect();
    EXPECT_TRUE(port->calls().isEmpty());

    // The reply fills both lists; the next turn of the loop asks for the status.
    port->feed(idsReply({30, 51, 84}));
    scheduler->advance(UsbConnection::kReadPollMs);
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 51, 84}));
    EXPECT_EQ(device->sensorsData().size(), 3);
    port->clearCalls();
    scheduler->advance(UsbConnection::kSensorIdRetryMs);
    EXPECT_EQ(port->calls(), (QStringList{writeCall(Command::GET_STATUS), "drain"}));

    scheduler->advance(UsbConnection::kStatusWaitMs);
    EXPECT_TRUE(dataLogging->isBaseDataPollRunning());
    scheduler->advance(UsbConnection::kSettleMs);
    EXPECT_FALSE(usb->isConnecting());
    DeviceStatus status;
    status.devTypeCode = QStringLiteral("a3");
    device->setDeviceStatus(status); // the status has arrived

    // Ready: the base-data poll finds both lists and stops without a word, and
    // the unplug check finds the port still there.
    port->clearCalls();
    scheduler->advance(UsbConnection::kUnplugCheckMs);
    EXPECT_EQ(port->calls(), QStringList{"list"});
    EXPECT_FALSE(dataLogging->isBaseDataPollRunning());
    EXPECT_EQ(device->deviceId(), "usb");

    // A second connect while connected changes nothing either.
    port->clearCalls();
    usb->connect();
    EXPECT_TRUE(port->calls().isEmpty());
    EXPECT_TRUE(usb->isOpen());
}

TEST_F(UsbConnectionTest, UnplugIsFoundAtTheNextCheckAndClearsTheConnection)
{
    const qint64 connectedAt = scheduler->now();
    connectReady();
    dataLogging->setShowDownloadModal(true);
    port->feed(idsReply({30, 51, 84}).left(10)); // half a reply waits in the buffer
    scheduler->advance(UsbConnection::kReadPollMs);
    ASSERT_FALSE(parser->receiveBuffer().isEmpty());

    port->unplug();
    scheduler->advance(connectedAt + UsbConnection::kUnplugCheckMs - 1 - scheduler->now());
    EXPECT_EQ(device->deviceId(), "usb") << "found only by the unplug check";
    port->clearCalls();
    scheduler->advance(1);

    EXPECT_EQ(port->calls(), (QStringList{"list", "close"}));
    EXPECT_FALSE(usb->isOpen());
    EXPECT_EQ(usb->portName(), "");
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_EQ(device->deviceName(), "");
    EXPECT_EQ(device->connectionType(), "");
    EXPECT_EQ(parser->receiveBuffer(), "");
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors) << "the sensing screen falls back to its placeholders";
    EXPECT_EQ(device->sensorsData().size(), kPlaceholderSensors.size());

    // Nothing polls the closed port any more.
    port->clearCalls();
    scheduler->advance(2 * UsbConnection::kUnplugCheckMs);
    EXPECT_TRUE(port->calls().isEmpty()) << port->calls().join(", ").toStdString();
}

TEST_F(UsbConnectionTest, DisconnectWithNothingOpenStillClearsTheConnection)
{
    device->setDevice(QStringLiteral("usb"), QStringLiteral("usb"), QStringLiteral("USB"));
    device->setSensorsId({30});
    dataLogging->setShowDownloadModal(true);
    parser->pushBuffer(QStringLiteral("2e6983"));

    usb->disconnect();

    EXPECT_TRUE(port->calls().isEmpty());
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_EQ(device->connectionType(), "");
    EXPECT_EQ(parser->receiveBuffer(), "");
    EXPECT_FALSE(dataLogging->showDownloadModal());
    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors);
}

// A port that opens but cannot be configured is closed again rather than left
// open with nothing reading it; the next connect can open it.

} // namespace
