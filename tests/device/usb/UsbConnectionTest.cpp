// The USB link over the byte-level fake port, in virtual time: which port it
// opens, the order of the connection steps, the read poll, writes, and what an
// unplug or a disconnect leaves behind.

#include "device/usb/UsbConnectionFixture.h"

#include "device/SendPath.h"
#include "settings/Translations.h"
#include "support/QtPrinters.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

using Op = FakeSerialBackend::Operation;

class UsbConnectionTest : public UsbConnectionFixture {
protected:
    Scheduler &compose(CompositionParts parts) override { return composeCore(std::move(parts), ModeSlots{}); }
};

TEST_F(UsbConnectionTest, OpensTheFirstUartPortElseTheLast)
{
    struct Case {
        const char *name;
        std::vector<SerialPortInfo> ports;
        QString opened; // "" when nothing may be opened
    };
    const Case cases[] = {
        {"a Bluetooth link, then a USB to UART bridge",
         {{"/dev/ttyS0", "Standard Serial over Bluetooth link"}, {"/dev/ttyUSB0", "USB to UART Bridge"}},
         "/dev/ttyUSB0"},
        {"the first that mentions uart, in any case",
         {{"/dev/ttyACM0", "Generic CDC"}, {"/dev/ttyUSB0", "CP2102 Uart"}, {"/dev/ttyUSB1", "usb uart"}},
         "/dev/ttyUSB0"},
        {"none mentions uart: the last", {{"/dev/ttyS0", "ttyS0"}, {"/dev/ttyS1", "Serial port"}}, "/dev/ttyS1"},
        {"a port without a description", {{"/dev/ttyS4", ""}}, "/dev/ttyS4"},
        {"no port at all", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        port->setPorts(c.ports);
        port->clearCalls();
        usb->connect();
        if (c.opened.isEmpty()) {
            EXPECT_EQ(port->calls(), QStringList{"list"});
            EXPECT_FALSE(usb->isOpen());
            EXPECT_EQ(device->deviceId(), "");
        } else {
            ASSERT_GE(port->calls().size(), 2);
            EXPECT_EQ(port->calls()[1], "open " + c.opened);
            EXPECT_EQ(usb->portName(), c.opened);
            EXPECT_EQ(device->deviceId(), "") << "no device until the port answers";
            EXPECT_TRUE(device->isConnectingUsb());
        }
        usb->disconnect();
        scheduler->advance(UsbConnection::kSensorIdRetryMs);
    }
}

TEST_F(UsbConnectionTest, ReadsAtMost2048BytesATickAsLowerCaseHex)
{
    // 3000 bytes waiting, the sensor-id reply across the 2048-byte boundary.
    const QByteArray ids = idsReply({30, 51, 84});
    const QByteArray waiting = QByteArray(2038, '\0') + ids + QByteArray(941, '\0');
    ASSERT_EQ(waiting.size(), 3000);
    usb->connect();
    port->clearCalls();
    port->feed(waiting);

    scheduler->advance(UsbConnection::kReadPollMs);
    EXPECT_EQ(port->calls(), QStringList{"read 2048"});
    EXPECT_EQ(parser->receiveBuffer(), Hex::encode(ids.left(10)).toLower());
    EXPECT_TRUE(device->sensorsId().isEmpty());

    scheduler->advance(UsbConnection::kReadPollMs);
    EXPECT_EQ(port->calls(), (QStringList{"read 2048", "read 952"}));
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 51, 84}));
    EXPECT_EQ(parser->receiveBuffer(), "");
}

TEST_F(UsbConnectionTest, WritesHexAsItsBytesAndTextAsUtf8)
{
    connectReady();
    struct Case {
        QString text;
        bool isAscii;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"4714aafb", false, QByteArray("\x47\x14\xaa\xfb", 4)},
        {"4714AAFB", false, QByteArray("\x47\x14\xaa\xfb", 4)},
        {"ab", true, QByteArray("\x61\x62", 2)},
        {"print(1)\r", true, QByteArray("print(1)\r")},
        {QString::fromUtf8("\u0141 \u05e9"), true, QByteArray("\xc5\x81 \xd7\xa9", 5)}, // as the device's Python reads it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        port->clearWritten();
        port->clearCalls();
        EXPECT_TRUE(usb->writeValue(c.text, c.isAscii));
        EXPECT_EQ(port->writes(), QList<QByteArray>{c.bytes});
        EXPECT_EQ(port->calls().value(1), "drain") << "the bytes are drained before the write completes";
    }
}

TEST_F(UsbConnectionTest, WritingWithoutAPortFailsAsNotConnected)
{
    EXPECT_FALSE(usb->writeValue(QStringLiteral("4714aafb")));
    EXPECT_EQ(usb->lastError(), "USB port is not connected");
    EXPECT_FALSE(usb->writeValue(QStringLiteral("ab"), true));
    EXPECT_EQ(usb->lastError(), "USB port is not connected");
    EXPECT_TRUE(port->calls().isEmpty());
}

TEST_F(UsbConnectionTest, BadHexIsRefusedBeforeAnythingIsWritten)
{
    connectReady();
    for (const QString &text : {QStringLiteral("4714a"), QStringLiteral("4714zz"), QStringLiteral("47 14")}) {
        SCOPED_TRACE(text.toStdString());
        port->clearCalls();
        port->clearWritten();
        EXPECT_FALSE(usb->writeValue(text));
        EXPECT_TRUE(usb->lastError().contains(text)) << usb->lastError().toStdString();
        EXPECT_TRUE(port->calls().isEmpty()) << port->calls().join(", ").toStdString();
        EXPECT_TRUE(port->written().isEmpty());
    }
}

// However the port behaves, no write or drain may hold the window longer than this.
constexpr int kWindowHoldBoundMs = 100;

// A slow port takes a command in parts, over later turns: every byte goes out
// once, in order, a command written meanwhile follows it, the port is drained
// once it has all, no call holds the window long, and the link stays.
TEST_F(UsbConnectionTest, ASlowPortTakesEveryByteInOrderOnLaterTurnsAndTheLinkStays)
{
    connectReady();
    const QString status = Command::frame(Command::GET_STATUS);
    const QString values = Command::frame(Command::GET_ALL_SENSORS_VALUES);
    const QByteArray bytes = Hex::decode(status + values).value();
    port->clearCalls();
    port->clearWritten();
    port->slowNextWrites(1, 3);
    EXPECT_TRUE(usb->writeValue(status));
    EXPECT_TRUE(usb->writeValue(values)) << "a command behind a slow one is taken too";
    EXPECT_EQ(port->written(), bytes.left(1));
    scheduler->advance(2 * UsbConnection::kWriteRetryMs);
    EXPECT_EQ(port->written(), bytes.left(3));
    scheduler->advance(UsbConnection::kWriteRetryMs);
    EXPECT_EQ(port->written(), bytes) << "every byte went out once, in order";
    EXPECT_EQ(port->calls().count("drain"), 1);
    EXPECT_EQ(port->calls().last(), "drain");
    EXPECT_LE(port->longestWaitMs(), kWindowHoldBoundMs);

    scheduler->advance(UsbConnection::kUnplugCheckMs);
    EXPECT_TRUE(usb->isOpen());
    EXPECT_EQ(device->deviceId(), "usb");
}

// The link ends at once on a port that refuses a write or a drain (an
// input/output error, the port gone), and on a port that takes nothing for
// kStalledWriteMs; a port that takes nothing for less, or whose bytes are
// slow to leave, keeps it. However the port behaves, no write or drain holds
// the window long, and no command is refused while the link lasts.
TEST_F(UsbConnectionTest, TheLinkEndsOnARefusingPortOrOneThatTakesNothing)
{
    const QString request = Command::frame(Command::GET_STATUS);
    constexpr int kStays = -1;
    struct Case {
        const char *label;
        std::function<void()> fault;
        int endsAtMs; // kStays: the link stays
    };
    const Case cases[] = {
        {"an input/output error",
         [&] { port->failNext(Op::Write, QStringLiteral("cannot write to /dev/ttyUSB0: Input/output error")); }, 1},
        {"a drain refused", [&] { port->failNext(Op::Drain, QStringLiteral("cannot drain /dev/ttyUSB0")); }, 1},
        {"the port gone", [&] { port->unplug(); }, 1},
        {"a port that takes nothing",
         [&] { port->slowNextWrites(0, FakeSerialBackend::kForever); }, UsbConnection::kStalledWriteMs},
        {"a port that takes nothing for a while",
         [&] { port->slowNextWrites(0, UsbConnection::kStalledWriteMs / UsbConnection::kWriteRetryMs - 1); }, kStays},
        {"bytes that are slow to leave", [&] { port->holdNextDrains(FakeSerialBackend::kForever); }, kStays},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        connectReady();
        DeviceStatus status;
        status.devTypeCode = QStringLiteral("a3");
        device->setDeviceStatus(status); // the connection asks for nothing more
        port->clearWritten();
        c.fault();
        // A command every 400 ms, as a resending request writes it, until the
        // link ends or twice the stall time has passed.
        int written = 0;
        bool refused = false;
        int elapsed = 0;
        while (usb->isOpen() && elapsed < 2 * UsbConnection::kStalledWriteMs) {
            if (elapsed % 400 == 0) {
                if (usb->writeValue(request))
                    ++written;
                else
                    refused = true;
            }
            scheduler->advance(1);
            ++elapsed;
        }
        if (c.endsAtMs == kStays) {
            EXPECT_TRUE(usb->isOpen());
            EXPECT_EQ(device->deviceId(), "usb");
            EXPECT_FALSE(refused) << usb->lastError().toStdString();
            EXPECT_EQ(port->written(), Hex::decode(request.repeated(written)).value()) << "every command, in order";
        } else {
            EXPECT_FALSE(usb->isOpen());
            EXPECT_EQ(device->deviceId(), "") << "the link ended as when the cable is pulled";
            EXPECT_GE(elapsed, c.endsAtMs);
            EXPECT_LE(elapsed, c.endsAtMs + UsbConnection::kWriteRetryMs);
            EXPECT_FALSE(usb->writeValue(request));
            EXPECT_EQ(usb->lastError(), "USB port is not connected");
        }
        EXPECT_LE(port->longestWaitMs(), kWindowHoldBoundMs);
        usb->disconnect();
        port->stopSlowWrites();
        port->stopHoldingDrains();
        port->setPorts({{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB to UART Bridge")}});
    }
}

// A port that opens but cannot be configured is closed again rather than left
// open with nothing reading it; the next connect can open it.
TEST_F(UsbConnectionTest, APortThatCannotBeConfiguredIsNotKeptOpen)
{
    port->failNext(Op::Configure, QStringLiteral("cannot configure /dev/ttyUSB0"));
    usb->connect();
    EXPECT_EQ(port->calls(), (QStringList{"list", "open /dev/ttyUSB0", "configure", "close"}));
    EXPECT_FALSE(usb->isOpen());
    EXPECT_EQ(device->deviceId(), "");

    port->clearCalls();
    usb->connect();
    EXPECT_EQ(port->calls().value(1), "open /dev/ttyUSB0");
    EXPECT_TRUE(usb->isOpen());
}

// A connect that has no port to try, or cannot open the one it chose, says
// so at once, never showing the attempt or waiting for its time limit: no
// port listed (or none could be listed), the port refused by the system's
// permissions (said with what to do: the group that may use serial ports),
// or opened but not set up, or not opened for another reason. Nothing more is
// said later; the next attempt withdraws the words and connects.
TEST_F(UsbConnectionTest, NoPortOrAPortThatCannotBeOpenedIsSaidAtOnce)
{
    QStringList said, withdrawn;
    QObject::connect(device, &DeviceController::windowMessage, [&](const QString &text) { said << text; });
    QObject::connect(device, &DeviceController::windowMessageWithdrawn,
                     [&](const QString &text) { withdrawn << text; });
    const std::vector<SerialPortInfo> ports{{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB to UART Bridge")}};
    const struct {
        const char *name;
        std::function<void()> fault;
        const char *key;
    } cases[] = {
        {"no port listed", [&] { port->setPorts({}); }, "No_USB_port_found"},
        {"the ports could not be listed", [&] { port->failNext(Op::List, QStringLiteral("cannot list the serial ports")); },
         "No_USB_port_found"},
        {"the port refused by its permissions", [&] { port->refuseNextOpen(); }, "USB_port_not_allowed"},
        {"the port busy", [&] { port->failNext(Op::Open, QStringLiteral("cannot open serial port: Device or resource busy")); },
         "USB_port_could_not_be_opened"},
        {"the port not set up", [&] { port->failNext(Op::Configure, QStringLiteral("cannot configure /dev/ttyUSB0")); },
         "USB_port_could_not_be_opened"},
    };
    bool attemptShown = false;
    QObject::connect(device, &DeviceController::changed, [&] { attemptShown = attemptShown || device->isConnectingUsb(); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port->setPorts(ports);
        c.fault();
        said.clear();
        attemptShown = false;
        usb->connect();
        EXPECT_EQ(said, QStringList{translate(c.key)});
        EXPECT_FALSE(attemptShown);
        EXPECT_FALSE(usb->isOpen());
        EXPECT_FALSE(usb->isConnecting());
        scheduler->advance(2 * UsbConnection::kNoAnswerMs);
        EXPECT_EQ(said.size(), 1) << said.join(" | ").toStdString();

        port->setPorts(ports);
        withdrawn.clear();
        usb->connect();
        EXPECT_TRUE(withdrawn.contains(translate(c.key)));
        EXPECT_TRUE(usb->isOpen());
        EXPECT_TRUE(device->isConnectingUsb());
        EXPECT_EQ(said.size(), 1);
        usb->disconnect();
        scheduler->advance(UsbConnection::kSettleMs);
    }
    EXPECT_TRUE(translate("USB_port_not_allowed").contains("\"dialout\""));
}

// A port that answers nothing (the machine's own serial port, a device that is
// off) is no device: no device is recorded while it is tried, nothing but the
// handshake's sensor-id request goes to it, and kNoAnswerMs after it opened it
// is closed and the window says that no device answered on USB. Noise and a
// damaged reply are no answer; a verified reply that comes late, within that
// time, makes the port the device's link.
TEST_F(UsbConnectionTest, APortIsTheDevicesOnlyOnceAVerifiedReplyComesWithinTheTimeOut)
{
    constexpr int kNever = -1;
    QByteArray damaged = idsReply({30, 51, 84});
    damaged[damaged.size() - 1] = char(damaged.back() ^ 0x5a);
    struct Case {
        const char *name;
        QByteArray bytes; // what the port sends at `atMs` after it opened
        int atMs;
        bool answers;
    };
    const Case cases[] = {
        {"silent", {}, kNever, false},
        {"noise on the line", QByteArray("\x00\xff\x13\x47garbage\r\n", 13), 500, false},
        {"a damaged reply", damaged, 1000, false},
        {"the sensor ids just before the time-out", idsReply({30, 51, 84}),
         UsbConnection::kNoAnswerMs - 2 * UsbConnection::kReadPollMs, true},
        {"a status before its sensor ids", Hex::decode(StatusFields().frame()).value(), 2000, true},
    };
    const QByteArray idRequest = Hex::decode(Command::frame(Command::GET_ALL_SENSORS_ID)).value();
    const QString values = Command::frame(Command::GET_ALL_SENSORS_VALUES);
    QStringList said;
    QObject::connect(device, &DeviceController::windowMessage, [&](const QString &text) { said << text; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        said.clear();
        port->setPorts({{QStringLiteral("/dev/ttyS0"), QStringLiteral("ttyS0")}});
        port->clearCalls();
        port->clearWritten();
        usb->connect();
        ASSERT_TRUE(usb->isOpen());
        bool answered = false;
        // Up to the last poll before the time-out.
        for (int ms = 0; ms + UsbConnection::kReadPollMs < UsbConnection::kNoAnswerMs; ms += UsbConnection::kReadPollMs) {
            if (ms == c.atMs)
                port->feed(c.bytes);
            scheduler->advance(UsbConnection::kReadPollMs);
            answered = answered || device->deviceId() == "usb";
            if (answered)
                continue;
            ASSERT_TRUE(device->isConnectingUsb()) << ms;
            ASSERT_EQ(device->deviceName(), "") << ms;
            // Whatever a page would send goes nowhere.
            ASSERT_FALSE(Helpers::writeValue(values)) << ms;
            ASSERT_FALSE(usb->writeValue(values)) << ms;
        }
        if (c.answers) {
            EXPECT_TRUE(answered);
            EXPECT_FALSE(device->isConnectingUsb());
            if (device->sensorsId().isEmpty())
                port->feed(idsReply({30, 51, 84}));
            scheduler->advance(UsbConnection::kNoAnswerMs);
            EXPECT_TRUE(usb->isOpen());
            EXPECT_TRUE(device->isReady());
            EXPECT_EQ(device->connectionType(), "USB");
            EXPECT_TRUE(said.isEmpty());
        } else {
            EXPECT_FALSE(answered);
            ASSERT_TRUE(usb->isOpen());
            scheduler->advance(UsbConnection::kReadPollMs);
            EXPECT_FALSE(usb->isOpen()) << "closed at the time-out";
            EXPECT_EQ(port->calls().last(), "close");
            EXPECT_EQ(device->deviceId(), "");
            EXPECT_FALSE(device->isConnectingUsb());
            EXPECT_EQ(said, QStringList{translate("No_device_answered_on_USB")});
            // The sensor-id request every kSensorIdRetryMs, nothing else.
            EXPECT_EQ(port->written(), idRequest.repeated(UsbConnection::kNoAnswerMs / UsbConnection::kSensorIdRetryMs + 1));
            port->clearCalls();
            scheduler->advance(5 * UsbConnection::kUnplugCheckMs);
            EXPECT_TRUE(port->calls().isEmpty()) << port->calls().join(", ").toStdString();
        }
        usb->disconnect();
        scheduler->advance(UsbConnection::kSettleMs);
        EXPECT_FALSE(usb->isConnecting());
    }
}

} // namespace

TEST_F(UsbConnectionTest, AnUnansweredStatusRequestIsAskedAgainThreeTimes)
{
    const QString statusRequest = writeCall(Command::GET_STATUS);
    usb->connect();
    port->feed(idsReply({30, 51, 84}));
    scheduler->advance(UsbConnection::kReadPollMs);
    port->clearCalls();
    // The status request goes out at the next turn of the loop; 1 s later,
    // with no status arrived, again, at most kStatusRetries times.
    scheduler->advance(UsbConnection::kSensorIdRetryMs - UsbConnection::kReadPollMs);
    ASSERT_EQ(port->calls(), (QStringList{statusRequest, "drain"}));
    for (int retry = 1; retry <= UsbConnection::kStatusRetries; ++retry) {
        port->clearCalls();
        scheduler->advance(UsbConnection::kStatusAnswerMs - 1);
        EXPECT_FALSE(port->calls().contains(statusRequest)) << retry;
        scheduler->advance(1);
        EXPECT_EQ(port->calls().count(statusRequest), 1) << retry;
    }
    port->clearCalls();
    scheduler->advance(5 * UsbConnection::kStatusAnswerMs);
    EXPECT_FALSE(port->calls().contains(statusRequest)) << "given up after three more requests";
}

TEST_F(UsbConnectionTest, AStatusThatArrivesEndsTheRequestsAndADisconnectCancelsThem)
{
    const QString statusRequest = writeCall(Command::GET_STATUS);
    connectReady();
    DeviceStatus status;
    status.devTypeCode = QStringLiteral("a3");
    device->setDeviceStatus(status);
    port->clearCalls();
    scheduler->advance(5 * UsbConnection::kStatusAnswerMs);
    EXPECT_FALSE(port->calls().contains(statusRequest));

    usb->disconnect();
    connectReady();
    usb->disconnect();
    port->clearCalls();
    scheduler->advance(5 * UsbConnection::kStatusAnswerMs);
    EXPECT_FALSE(port->calls().contains(statusRequest));
}
