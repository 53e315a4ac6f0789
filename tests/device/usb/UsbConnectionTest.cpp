// The USB link over the byte-level fake port, in virtual time: which port it
// opens, the order of the connection steps, the read poll, writes, and what an
// unplug or a disconnect leaves behind.

#include "device/usb/UsbConnectionFixture.h"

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
            EXPECT_EQ(device->deviceId(), "usb");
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

TEST_F(UsbConnectionTest, WritesHexAsItsBytesAndAsciiOneByteACharacter)
{
    usb->connect();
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
        {QString(QChar(0x0141)), true, QByteArray("\x41", 1)}, // character code modulo 256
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
    usb->connect();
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

// A slow port takes a command in parts: the rest is written where the last
// part stopped, the command goes out whole and the link stays.
TEST_F(UsbConnectionTest, ASlowWriteIsFinishedAndTheLinkStays)
{
    connectReady();
    const QString request = Command::frame(Command::GET_STATUS);
    const QByteArray bytes = Hex::decode(request).value();
    port->clearCalls();
    port->clearWritten();
    port->slowNextWrites(1, UsbConnection::kWriteAttempts - 1);
    EXPECT_TRUE(usb->writeValue(request));
    EXPECT_EQ(port->written(), bytes) << "every byte went out once, in order";
    EXPECT_EQ(port->calls().count(), UsbConnection::kWriteAttempts + 1) << port->calls().join(", ").toStdString();
    EXPECT_EQ(port->calls().last(), "drain");

    scheduler->advance(UsbConnection::kUnplugCheckMs);
    EXPECT_TRUE(usb->isOpen());
    EXPECT_EQ(device->deviceId(), "usb");
}

// Only a port that refuses a write (an input/output error, the port gone)
// ends the link at its first failed write; writes that time out end it only
// when they fail kFailedWritesToEnd times in a row, and one that goes out in
// between starts the count again.
TEST_F(UsbConnectionTest, TheLinkEndsOnARefusedWriteOrOnRepeatedTimeOuts)
{
    const QString request = Command::frame(Command::GET_STATUS);
    const QString timedOut = QStringLiteral("time-out");
    struct Case {
        const char *label;
        QStringList writes; // each: "ok", "time-out" (nothing goes out), "slow" (a part only
                            // at every attempt), "refused" or "unplugged"
        bool linkEnds;
    };
    QStringList timeOuts, timeOutsButOne;
    for (int i = 0; i < UsbConnection::kFailedWritesToEnd; ++i)
        timeOuts << timedOut;
    timeOutsButOne = timeOuts.mid(1);
    const Case cases[] = {
        {"one write that times out", {timedOut}, false},
        {"one write that a slow port does not finish in its attempts", {"slow"}, false},
        {"time-outs in a row, all but one", timeOutsButOne, false},
        {"time-outs with a good write between", timeOutsButOne + QStringList{"ok"} + timeOutsButOne, false},
        {"time-outs in a row", timeOuts, true},
        {"an input/output error", {"refused"}, true},
        {"the port gone", {"unplugged"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        connectReady();
        for (const QString &write : c.writes) {
            if (write == timedOut)
                port->slowNextWrites(0);
            else if (write == QLatin1String("slow"))
                port->slowNextWrites(1, UsbConnection::kWriteAttempts);
            else if (write == QLatin1String("refused"))
                port->failNext(Op::Write, QStringLiteral("cannot write to /dev/ttyUSB0: Input/output error"));
            else if (write == QLatin1String("unplugged"))
                port->unplug();
            EXPECT_EQ(usb->writeValue(request), write == QLatin1String("ok")) << write.toStdString();
        }
        // Past the turn on which a failed write ends the link, before the
        // unplug check would find a vanished port.
        scheduler->advance(1);
        EXPECT_EQ(usb->isOpen(), !c.linkEnds);
        EXPECT_EQ(device->deviceId(), c.linkEnds ? "" : "usb");
        usb->disconnect();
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
