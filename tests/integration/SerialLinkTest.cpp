// The libserialport backend against the device simulator on the virtual serial
// port: enumeration, open and configuration, and every fault switch as the bytes
// on the wire show it.

#include "device/usb/LibSerialPortBackend.h"
#include "protocol/SenderParser.h"
#include "support/SimulatedDevice.h"

#include "core/Hex.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// Both reply sizes count two header bytes, the opcode, the payload and one checksum byte: 3 + 29 +
// 1 = 33 here, and 3 + 17 + 1 = 21 for the sensor ids.
constexpr int kStatusFrameBytes = 33;
constexpr int kIdsFrameBytes = 21;
constexpr int kWriteTimeoutMs = 1000;

// The frame is built as hex text and decoded to raw bytes; text that does not decode gives an
// empty array.
QByteArray commandBytes(quint8 opcode, const QString &payload = QString())
{
    return Hex::decode(Command::frame(opcode, payload)).value_or(QByteArray());
}

// A whole reply frame with this opcode and a checksum that matches.
bool isVerifiedReply(QByteArrayView frame, quint8 opcode)
{
    // The size test comes first: it keeps the three index reads, and the split into body and
    // checksum below, inside the frame.
    if (frame.size() < 4 || quint8(frame[0]) != 0x2e || quint8(frame[1]) != 0x69 || quint8(frame[2]) != opcode)
        return false;
    // The checksum covers every byte but the last, header included, and both sides are compared as
    // hex text.
    return SenderParser::getCS(frame.first(frame.size() - 1).toByteArray()) == Hex::encode(frame.last(1));
}

std::string hex(QByteArrayView bytes)
{
    return Hex::encode(bytes).toStdString();
}

class SerialLink : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so a machine without the simulator
    // reports skipped tests instead of failures.
    void SetUp() override
    {
        if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }

    // Starts the simulator with these options and opens its port at 115200 8N1.
    void connect(const QStringList &options = {})
    {
        m_device = std::make_unique<SimulatedDevice>(options);
        ASSERT_TRUE(m_device->start()) << m_device->error().toStdString();
        ASSERT_TRUE(m_port.open(m_device->portPath())) << m_port.lastError().toStdString();
        ASSERT_TRUE(m_port.configure()) << m_port.lastError().toStdString();
    }

    void send(const QByteArray &bytes)
    {
        ASSERT_TRUE(m_port.write(bytes, kWriteTimeoutMs)) << m_port.lastError().toStdString();
        ASSERT_EQ(m_port.drain(kWriteTimeoutMs), true) << m_port.lastError().toStdString();
    }

    // Takes in whatever has arrived; false when the port fails.
    bool poll()
    {
        // No value means the port failed, while a count of zero is a success with nothing to read
        // yet.
        const auto waiting = m_port.bytesWaiting();
        if (!waiting)
            return false;
        if (*waiting > 0) {
            const auto bytes = m_port.read(*waiting);
            if (!bytes)
                return false;
            // Empty reads are not counted, so m_reads tells in how many pieces the bytes came; the
            // chunking case relies on that.
            if (!bytes->isEmpty()) {
                m_received += *bytes;
                ++m_reads;
            }
        }
        return true;
    }

    // The bound is a minimum over everything gathered since the last clear, so callers that need
    // an exact length check it afterwards. A failed poll only counts as "not yet".
    bool receiveAtLeast(qsizetype n)
    {
        return waitUntil([&] { return poll() && m_received.size() >= n; });
    }

    // Waits until the stream ends with a verified sensor-id reply: the good reply
    // that follows every faulted one in these tests.
    bool receiveUpToIdsReply()
    {
        return waitUntil([&] {
            // The size is tested before last(), which needs that many bytes. Only the tail is
            // verified, so whatever a fault left in front stays in m_received for the caller.
            return poll() && m_received.size() >= kIdsFrameBytes
                && isVerifiedReply(QByteArrayView(m_received).last(kIdsFrameBytes), 0x82);
        });
    }

    // Declared before the port, so it is destroyed after it and the simulator outlives the port
    // object.
    std::unique_ptr<SimulatedDevice> m_device;
    LibSerialPortBackend m_port;
    // Grows with every poll; a test that checks one reply at fixed offsets clears it before
    // sending the next request.
    QByteArray m_received;
    int m_reads = 0;
};

TEST_F(SerialLink, ListsTheSimulatedPortAsAUsbUartAdapter)
{
    // A simulator of its own, without connect(): the port has to be listed while nobody has it
    // open.
    SimulatedDevice device;
    ASSERT_TRUE(device.start()) << device.error().toStdString();
    const auto ports = m_port.listPorts();
    ASSERT_TRUE(ports) << m_port.lastError().toStdString();
    const auto it = std::find_if(ports->begin(), ports->end(),
                                 [&](const SerialPortInfo &p) { return p.name == device.portPath(); });
    ASSERT_NE(it, ports->end()) << device.portPath().toStdString() << " is not listed";
    EXPECT_TRUE(it->description.contains(QLatin1String("uart"), Qt::CaseInsensitive)) << it->description.toStdString();
}

TEST_F(SerialLink, AnswersStatusSensorIdsAndLiveValuesWithVerifiedFrames)
{
    connect({"--serial", "2023070042", "--firmware", "0105", "--experiments", "3", "--settings", "7e77",
             "--sensors", "30,51,85"});

    send(commandBytes(Command::GET_STATUS));
    ASSERT_TRUE(receiveAtLeast(kStatusFrameBytes));
    ASSERT_EQ(m_received.size(), kStatusFrameBytes) << hex(m_received);
    EXPECT_TRUE(isVerifiedReply(m_received, 0x83)) << hex(m_received);
    // Drops the first three bytes (6 digits) and the checksum. The offsets below count hex digits
    // from there, so offset 4 is byte 5 of the frame.
    const QString status = Hex::encode(m_received).mid(6, 58);
    EXPECT_EQ(status.mid(4, 4), "0105");
    EXPECT_EQ(status.mid(10, 2), "03");
    EXPECT_EQ(status.mid(12, 4), "0007"); // every sensor of three
    // The last eight digits of the serial number given above; the leading "20" is not part of the
    // field.
    EXPECT_EQ(status.mid(36, 8), "23070042");
    EXPECT_EQ(status.mid(54, 4), "7e77");

    m_received.clear();
    send(commandBytes(Command::GET_ALL_SENSORS_ID));
    ASSERT_TRUE(receiveAtLeast(kIdsFrameBytes));
    EXPECT_TRUE(isVerifiedReply(m_received, 0x82));
    // The ids 30, 51 and 85 are 1e, 33 and 55 in hex; the other 14 of the 17 payload bytes are
    // zero.
    EXPECT_EQ(hex(m_received.mid(3, 17)), "1e3355" + std::string(28, '0'));

    m_received.clear();
    ASSERT_EQ(m_device->command("raw 85 fe0c"), "ok");
    send(commandBytes(Command::GET_ALL_SENSORS_VALUES));
    ASSERT_TRUE(receiveAtLeast(11)); // header, opcode, length, 3 x 2 bytes, checksum
    ASSERT_EQ(m_received.size(), 11) << hex(m_received);
    EXPECT_TRUE(isVerifiedReply(m_received, 0x81)) << hex(m_received);
    // The length byte counts the whole frame, itself and the checksum included.
    EXPECT_EQ(quint8(m_received[3]), 11);
    // Values follow the order of the sensor list, two bytes each from byte 4, so the third sensor,
    // 85, is at bytes 8 and 9.
    EXPECT_EQ(hex(m_received.mid(8, 2)), "fe0c");
}

TEST_F(SerialLink, OpeningFailsClearlyAndLeavesNothingOpen)
{
    EXPECT_FALSE(m_port.open(QStringLiteral("/dev/ttyBrenlowNoSuchPort")));
    EXPECT_TRUE(m_port.lastError().contains(QLatin1String("/dev/ttyBrenlowNoSuchPort"))) << m_port.lastError().toStdString();
    EXPECT_FALSE(m_port.isOpen());
    EXPECT_FALSE(m_port.configure());
    EXPECT_EQ(m_port.lastError(), "no serial port is open");
    EXPECT_FALSE(m_port.write("ab", kWriteTimeoutMs));
    // Expects a result without a value; a count of zero would be a value and fail here.
    EXPECT_FALSE(m_port.bytesWaiting());

    connect();
    EXPECT_FALSE(m_port.open(m_device->portPath())) << "a second open must not replace the open port";
    EXPECT_TRUE(m_port.isOpen());
    EXPECT_EQ(m_port.openPortName(), m_device->portPath());
    m_port.close();
    m_port.close(); // closing twice is harmless
    EXPECT_FALSE(m_port.isOpen());
    EXPECT_TRUE(m_port.open(m_device->portPath())) << "the port can be opened again: " << m_port.lastError().toStdString();
}

// Each fault hits the status reply; the sensor-id reply sent after it must
// arrive whole and verified.
struct FaultCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char *name;
    QStringList commands;
    // The read count covers the whole stream, the good reply's reads included.
    std::function<void(const QByteArray &before, int reads)> check; // bytes before the good reply
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of FaultCase;
// failures then print the case's name.
void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the test base from SerialLink and adds only the parameter interface; TestWithParam would
// bring in a second ::testing::Test.
class SerialFault : public SerialLink, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SerialFault, ShowsOnTheWireAndTheNextReplyIsIntact)
{
    connect();
    for (const QString &command : GetParam().commands)
        ASSERT_EQ(m_device->command(command), "ok") << command.toStdString();
    // Both requests go out before anything is read. The second reply marks the end of the stream,
    // so even a dropped first reply is recognised without waiting for a time-out.
    send(commandBytes(Command::GET_STATUS));
    send(commandBytes(Command::GET_ALL_SENSORS_ID));
    ASSERT_TRUE(receiveUpToIdsReply()) << hex(m_received);
    GetParam().check(m_received.left(m_received.size() - kIdsFrameBytes), m_reads);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFault, SerialFault,
    ::testing::Values(
        FaultCase{"DroppedReply", {"drop"},
                  [](const QByteArray &before, int) { EXPECT_TRUE(before.isEmpty()) << hex(before); }},
        FaultCase{"CorruptChecksum", {"corrupt"},
                  [](const QByteArray &before, int) {
                      // The fault keeps length, header and opcode, so the failed verification
                      // below can only come from the checksum.
                      ASSERT_EQ(before.size(), kStatusFrameBytes) << hex(before);
                      EXPECT_EQ(hex(before.left(3)), "2e6983");
                      EXPECT_FALSE(isVerifiedReply(before, 0x83));
                  }},
        FaultCase{"TruncatedFrame", {"truncate"},
                  [](const QByteArray &before, int) {
                      // Integer division: 33 / 2 leaves 16 bytes.
                      EXPECT_EQ(before.size(), kStatusFrameBytes / 2) << hex(before);
                      EXPECT_EQ(hex(before.left(3)), "2e6983");
                  }},
        FaultCase{"SplitIntoChunks", {"split on 20"},
                  [](const QByteArray &before, int reads) {
                      // The two replies make 54 bytes, at least 7 chunks, but one read may take in
                      // several, so the bound on reads is kept low.
                      EXPECT_TRUE(isVerifiedReply(before, 0x83)) << hex(before);
                      // Both replies go out in chunks of at most 8 bytes, 20 ms
                      // apart: the reads see them come in pieces.
                      EXPECT_GE(reads, 3);
                  }},
        FaultCase{"GarbageBeforeTheFrame", {"garbage"},
                  [](const QByteArray &before, int) {
                      const qsizetype garbage = before.size() - kStatusFrameBytes;
                      // Fatal, because the slicing below needs a garbage length that is not
                      // negative.
                      ASSERT_GE(garbage, 1) << hex(before);
                      EXPECT_LE(garbage, 16);
                      // Without a 2e in the garbage, the first such byte in the stream is the
                      // frame's own start.
                      EXPECT_FALSE(before.left(garbage).contains(char(0x2e))) << hex(before);
                      EXPECT_TRUE(isVerifiedReply(QByteArrayView(before).sliced(garbage), 0x83)) << hex(before);
                  }}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

TEST_F(SerialLink, SilentDeviceTakesCommandsAndAnswersNone)
{
    connect({"--silent"});
    for (int i = 0; i < 3; ++i)
        send(commandBytes(Command::GET_ALL_SENSORS_ID));
    // All three requests must have been counted before silence ends; one still on its way could
    // otherwise be answered afterwards and spoil the size check.
    ASSERT_TRUE(waitUntil([&] { return m_device->number("count aa") == 3; }));
    ASSERT_EQ(m_device->command("silent off"), "ok");
    send(commandBytes(Command::GET_ALL_SENSORS_ID));
    ASSERT_TRUE(receiveUpToIdsReply()) << hex(m_received);
    // The wait above looks only at the tail, so the exact size is what shows that the earlier
    // three requests got no reply.
    EXPECT_EQ(m_received.size(), kIdsFrameBytes) << "the silent device answered: " << hex(m_received);
}

TEST_F(SerialLink, BadHostFramesAreDroppedAndTheNextIsAnswered)
{
    connect();
    QByteArray bad = commandBytes(Command::GET_STATUS);
    // Adding one, wrapping at 256, always gives a different checksum.
    bad.back() = char(bad.back() + 1);
    // One write carries stray bytes, the bad frame and a good one, so the device has to find the
    // good frame's start by itself.
    send(QByteArray("\x01\x02", 2) + bad + commandBytes(Command::GET_ALL_SENSORS_ID));
    ASSERT_TRUE(receiveUpToIdsReply()) << hex(m_received);
    EXPECT_EQ(m_received.size(), kIdsFrameBytes) << hex(m_received);
    // Only the frame with the wrong checksum counts as bad, not the two stray bytes, and its
    // opcode is not counted as a received command.
    EXPECT_EQ(m_device->number("bad"), 1);
    EXPECT_EQ(m_device->number("count 10"), 0);
}

TEST_F(SerialLink, UnpluggedDeviceLeavesTheListAndTheOpenPortFails)
{
    connect();
    m_device->unplug();
    const auto ports = m_port.listPorts();
    ASSERT_TRUE(ports) << m_port.lastError().toStdString();
    for (const SerialPortInfo &port : *ports)
        EXPECT_NE(port.name, m_device->portPath());
    // Polled, since the open port may take a moment to report the loss; an idle port reports zero,
    // which does not end this wait.
    EXPECT_TRUE(waitUntil([&] { return !m_port.bytesWaiting(); }));
    EXPECT_FALSE(m_port.lastError().isEmpty());
    // Closed first, because open() also refuses while a port is open, and the refusal below must
    // come from the missing device.
    m_port.close();
    EXPECT_FALSE(m_port.open(m_device->portPath())) << "an unplugged port cannot be opened";
}

} // namespace
