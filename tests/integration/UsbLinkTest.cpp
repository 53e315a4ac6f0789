// The application's USB link, end to end: UsbConnection over libserialport,
// the reply parser, the device store and the sensor catalogue, on the real
// event loop, against the device simulator on the virtual serial port.

#include "support/TestPaths.h"
#include "device/usb/LibSerialPortBackend.h"
#include "device/usb/UsbConnection.h"

#include "app/Composition.h"
#include "core/Registry.h"
#include "datalogging/model/DataLoggingController.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Sensors.h"
#include "protocol/Strings.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "support/QtPrinters.h"
#include "support/SimulatedDevice.h"
#include "support/WaitClock.h"

#include <QFile>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

const QList<qint64> kPlaceholderSensors{54, 82, 83, 51, 23, 84, 21, 33, 33, 30, 85, 24};

// libserialport, watched: counts the port enumerations (so a test can tell
// which unplug check found the port gone) and notes when each write left.
class WatchedPort final : public SerialBackend {
public:
    explicit WatchedPort(Scheduler &clock) : m_clock(clock) {}

    struct Write {
        qint64 at;
        QString hex;
    };
    int enumerations() const { return m_enumerations; }
    QList<qint64> writeTimes(const QString &hex) const
    {
        QList<qint64> times;
        for (const Write &w : m_writes)
            if (w.hex == hex)
                times << w.at;
        return times;
    }

    std::optional<std::vector<SerialPortInfo>> listPorts() override
    {
        ++m_enumerations;
        return m_port.listPorts();
    }
    bool open(const QString &name) override { return m_port.open(name); }
    bool lastOpenWasRefused() const override { return m_port.lastOpenWasRefused(); }
    bool configure() override { return m_port.configure(); }
    bool isOpen() const override { return m_port.isOpen(); }
    QString openPortName() const override { return m_port.openPortName(); }
    std::optional<int> bytesWaiting() override { return m_port.bytesWaiting(); }
    std::optional<QByteArray> read(int maxBytes) override { return m_port.read(maxBytes); }
    std::optional<qsizetype> write(QByteArrayView bytes, int timeoutMs) override
    {
        if (beforeWrite)
            beforeWrite(QString::fromLatin1(bytes.toByteArray().toHex()));
        const auto written = m_port.write(bytes, timeoutMs);
        if (written == bytes.size())
            m_writes.append({m_clock.now(), QString::fromLatin1(bytes.toByteArray().toHex())});
        return written;
    }
    std::optional<bool> drain(int timeoutMs) override { return m_port.drain(timeoutMs); }
    void close() override { m_port.close(); }
    QString lastError() const override { return m_port.lastError(); }

    // Called with each command before it goes out.
    std::function<void(const QString &)> beforeWrite;

private:
    Scheduler &m_clock;
    LibSerialPortBackend m_port;
    int m_enumerations = 0;
    QList<Write> m_writes;
};

// A port that the user may not use, as for a user outside the group that may
// use serial ports: the port's device file goes to another owner and group,
// readable and writable by them only, and the calling thread (the tests run as
// root) gives up its power to pass over file permissions. All is given back
// at the end of the scope.
class PortNotAllowed {
public:
    explicit PortNotAllowed(const QString &port)
        : m_file(QFile::symLinkTarget(port).isEmpty() ? port.toLocal8Bit() : QFile::symLinkTarget(port).toLocal8Bit())
    {
        if (::stat(m_file.constData(), &m_before) != 0 || ::chown(m_file.constData(), kNobody, kNobody) != 0 ||
            ::chmod(m_file.constData(), 0660) != 0)
            return;
        m_fileChanged = true;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &m_header, m_kept) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_kept[0], m_kept[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PortNotAllowed()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_kept);
        if (m_fileChanged) {
            [[maybe_unused]] const int owner = ::chown(m_file.constData(), m_before.st_uid, m_before.st_gid);
            ::chmod(m_file.constData(), m_before.st_mode & 07777);
        }
    }
    PortNotAllowed(const PortNotAllowed &) = delete;
    PortNotAllowed &operator=(const PortNotAllowed &) = delete;

    bool inForce() const { return m_fileChanged && m_lowered; }

private:
    static constexpr uid_t kNobody = 65534;
    QByteArray m_file;
    struct ::stat m_before {};
    bool m_fileChanged = false;
    bool m_lowered = false;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_kept[2]{};
};

class UsbLink : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(brenlow::test::assetsDir()));
        }
    }

    void SetUp() override
    {
        if (const QString why = SimulatedDevice::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ensureCoreApplication();
        auto clock = std::make_unique<WaitClock>();
        auto backend = std::make_unique<WatchedPort>(*clock);
        port = backend.get();
        CompositionParts parts;
        parts.scheduler = std::move(clock);
        parts.usbBackend = std::move(backend);
        parts.assetsDir = brenlow::test::assetsDir();
        parts.systemLocale = QLocale(QLocale::English);
        scheduler = &composeApplication(std::move(parts));
        device = &Registry::get<DeviceController>();
        parser = &Registry::get<ResponseParser>();
        usb = &Registry::get<UsbConnection>();
    }

    void TearDown() override
    {
        if (!usb)
            return;
        usb->disconnect();
        // A handshake leaves at its next wake-up; its frame must not outlive the scheduler.
        EXPECT_TRUE(waitUntil([&] { return !usb->isConnecting(); }));
    }

    // Starts the simulator, connects to it as the application would and waits
    // until the device has answered the handshake.
    void connectTo(const QStringList &options)
    {
        simulator = std::make_unique<SimulatedDevice>(options);
        ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
        usb->connect();
        ASSERT_EQ(usb->portName(), simulator->portPath()) << "the simulator's UART port is the one chosen";
        ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));
    }

    const SensorData *sensor(qint64 id) const
    {
        for (const SensorData &s : device->sensorsData())
            if (s.ID == id)
                return &s;
        return nullptr;
    }

    std::string valueText(qint64 id) const
    {
        const SensorData *s = sensor(id);
        return s && s->value ? std::to_string(*s->value) : std::string("none");
    }

    bool valueIs(qint64 id, double expected) const
    {
        const SensorData *s = sensor(id);
        return s && s->value && qAbs(*s->value - expected) < 1e-9;
    }

    static bool requestValues()
    {
        return Helpers::writeValue(Command::frame(Command::GET_ALL_SENSORS_VALUES));
    }

    Registry registry;
    Scheduler *scheduler = nullptr;
    DeviceController *device = nullptr;
    ResponseParser *parser = nullptr;
    WatchedPort *port = nullptr;
    UsbConnection *usb = nullptr;
    std::unique_ptr<SimulatedDevice> simulator;
};

TEST_F(UsbLink, ConnectReachesTheReadyStateWithTheDevicesSensorsAndStatus)
{
    connectTo({"--sensors", "30,51,84,85", "--serial", "2023070042", "--firmware", "0105", "--experiments", "3"});

    EXPECT_EQ(device->deviceId(), "usb");
    EXPECT_EQ(device->connectionType(), "USB");
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 51, 84, 85}));
    ASSERT_EQ(device->sensorsData().size(), 4);
    for (const SensorData &s : device->sensorsData()) {
        const SensorData entry = Sensors::getSensorData(*s.ID);
        EXPECT_FALSE(s.name.value_or(QString()).isEmpty()) << *s.ID;
        EXPECT_EQ(s.name, entry.name);
        EXPECT_EQ(s.unit, entry.unit);
    }
    // The status is asked once, right after the sensor ids.
    ASSERT_TRUE(waitUntil([&] { return device->snNumber() == "2023070042"; }));
    EXPECT_EQ(device->deviceStatus().firmwareVersion, "1.05");
    EXPECT_EQ(device->deviceStatus().experimentsCount, 3);
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_FALSE(device->devType().isEmpty());
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 51, 84, 85}));
}

// The one status reply of the connect is lost: the status is asked again a
// second later, and the serial number, firmware and settings still arrive.
TEST_F(UsbLink, ALostStatusReplyIsAskedForAgain)
{
    const QString statusRequest = Command::frame(Command::GET_STATUS);
    bool dropped = false;
    port->beforeWrite = [&](const QString &hex) {
        // Every sensor-id reply has been sent by now (the loop waits 150 ms
        // after its last request), so the reply dropped is this one's.
        if (hex == statusRequest && !dropped) {
            dropped = true;
            ASSERT_EQ(simulator->command(QStringLiteral("drop")), "ok");
        }
    };
    connectTo({"--sensors", "30,51", "--serial", "2023070042", "--firmware", "0105"});

    ASSERT_TRUE(waitUntil([&] { return device->snNumber() == "2023070042"; }));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(device->deviceStatus().firmwareVersion, "1.05");
    const QList<qint64> times = port->writeTimes(statusRequest);
    ASSERT_EQ(times.size(), 2);
    EXPECT_GE(times[1] - times[0], UsbConnection::kStatusAnswerMs - 1);
    EXPECT_EQ(simulator->number(QStringLiteral("count 10")), 2);
}

// A device found recording, 100 samples a second, whose status replies are
// lost past the connection's own requests for it: each sample ends a status
// request's wait, so the status is asked for as long as the samples wait for
// it; once it comes the run is shown, every sample read since the connection
// in its order.
TEST_F(UsbLink, ADeviceFoundRecordingIsShownOnceItsStatusComesThroughLostReplies)
{
    simulator = std::make_unique<SimulatedDevice>(QStringList{"--sensors", "30,51,84"});
    ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
    for (const char *command : {"set mask 0005", "set rate 05", "set samples 03", "only 83", "drop 5", "record 1"})
        ASSERT_EQ(simulator->command(QString::fromLatin1(command)), "ok") << command;
    usb->connect();

    ASSERT_TRUE(waitUntil([&] { return device->mainMode() == QLatin1String("01") && !device->onlineData().isEmpty(); }))
        << "status requests: " << simulator->number(QStringLiteral("count 10"));
    EXPECT_GE(simulator->number(QStringLiteral("count 10")), 6);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 84}));
    const QList<OnlineData> rows = device->onlineData();
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, rows[0].sampleNumber + n) << "row " << n;
}

TEST_F(UsbLink, LiveValuesArriveConvertedThroughTheCatalogue)
{
    connectTo({"--sensors", "30,84,85"});
    for (const char *pin : {"raw 30 00fa", "raw 84 1388", "raw 85 fbb4"})
        ASSERT_EQ(simulator->command(QString::fromLatin1(pin)), "ok") << pin;

    ASSERT_TRUE(requestValues());
    // 250 tenths of a degree, 5000 tenths of a centimetre, -1100 (signed) for the speed.
    EXPECT_TRUE(waitUntil([&] { return valueIs(30, 25) && valueIs(84, 500) && valueIs(85, -110); }))
        << "30: " << valueText(30) << ", 84: " << valueText(84) << ", 85: " << valueText(85);
    for (qint64 id : {30, 84, 85}) {
        ASSERT_NE(sensor(id), nullptr) << id;
        EXPECT_EQ(sensor(id)->unit, Sensors::getSensorData(id).unit) << id;
    }
}

// Each fault costs at most a reply or two: the response timer asks again and a
// later good reply is parsed, and nothing is left stuck in the receive buffer.
TEST_F(UsbLink, AfterEachFaultALaterGoodReplyIsUsed)
{
    connectTo({"--sensors", "30,84,85"});
    struct Fault {
        const char *command;
        int minRequests; // requests the device must have seen for the good reply
    };
    const Fault faults[] = {
        {"drop", 2},
        {"corrupt", 2},
        {"truncate", 2}, // the half frame spoils the next reply too, at worst
        {"garbage", 1},
        {"split on 20", 1},
    };
    int raw = 100;
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.command);
        raw += 10; // a reading of its own, so the value shows which reply got through
        ASSERT_EQ(simulator->command(QStringLiteral("raw 30 %1").arg(raw, 4, 16, QLatin1Char('0'))), "ok");
        ASSERT_EQ(simulator->command(QString::fromLatin1(fault.command)), "ok");
        const int before = simulator->number(QStringLiteral("count 55"));

        ASSERT_TRUE(requestValues());
        EXPECT_TRUE(waitUntil([&] { return valueIs(30, raw / 10.0); }))
            << "value: " << valueText(30);
        EXPECT_TRUE(waitUntil([&] { return parser->receiveBuffer().isEmpty() && !device->needGetResponse(); }))
            << "buffer: " << parser->receiveBuffer().toStdString();
        EXPECT_GE(simulator->number(QStringLiteral("count 55")) - before, fault.minRequests);
        ASSERT_EQ(simulator->command(QStringLiteral("clear")), "ok");
    }
}

TEST_F(UsbLink, UnplugIsFoundAtTheNextCheckAndTheStateCleared)
{
    connectTo({"--sensors", "30,51"});
    ASSERT_TRUE(waitUntil([&] { return !device->snNumber().isEmpty(); }));

    simulator->unplug();
    const int enumerationsAtUnplug = port->enumerations();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty(); }));

    EXPECT_EQ(port->enumerations(), enumerationsAtUnplug + 1) << "found by the first check after the unplug";
    EXPECT_FALSE(usb->isOpen());
    EXPECT_EQ(device->deviceName(), "");
    EXPECT_EQ(device->connectionType(), "");
    EXPECT_EQ(device->snNumber(), "");
    EXPECT_EQ(device->deviceStatus().serialNumber(), DeviceStatus().serialNumber());
    EXPECT_EQ(parser->receiveBuffer(), "");
    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors);
}

// The device's port refused by the system's permissions (a user who may not
// use serial ports): the window says so at once, with what to do; nothing is
// opened and no attempt is shown. Allowed again, the next press connects.
TEST_F(UsbLink, APortTheUserMayNotUseIsSaidWithWhatToDo)
{
    simulator = std::make_unique<SimulatedDevice>(QStringList{"--sensors", "30,51"});
    ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
    QStringList said;
    QObject::connect(device, &DeviceController::windowMessage, [&](const QString &text) { said << text; });
    {
        PortNotAllowed refused(simulator->portPath());
        ASSERT_TRUE(refused.inForce());
        usb->connect();
        EXPECT_FALSE(usb->isOpen());
        EXPECT_FALSE(usb->isConnecting());
        EXPECT_FALSE(device->isConnectingUsb());
        EXPECT_TRUE(port->lastOpenWasRefused()) << port->lastError().toStdString();
    }
    EXPECT_EQ(said, QStringList{translate("USB_port_not_allowed")});

    usb->connect();
    ASSERT_TRUE(waitUntil([&] { return device->isReady() && !usb->isConnecting(); }));
    EXPECT_EQ(said.size(), 1);
}

// A silent device is asked for its sensors every 150 ms and is no device
// meanwhile; pulled out, the attempt ends with its port.
TEST_F(UsbLink, ASilentDeviceIsAskedEvery150MsUntilItIsUnplugged)
{
    simulator = std::make_unique<SimulatedDevice>(QStringList{"--silent"});
    ASSERT_TRUE(simulator->start()) << simulator->error().toStdString();
    usb->connect();
    ASSERT_TRUE(usb->isConnecting());
    const QString idRequest = Command::frame(Command::GET_ALL_SENSORS_ID);

    ASSERT_TRUE(waitUntil([&] { return port->writeTimes(idRequest).size() >= 8; }));
    EXPECT_TRUE(waitUntil([&] { return simulator->number(QStringLiteral("count aa")) >= 8; }));
    const QList<qint64> times = port->writeTimes(idRequest);
    for (qsizetype i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], UsbConnection::kSensorIdRetryMs - 1) << "request " << i;
    EXPECT_TRUE(device->sensorsId().isEmpty());
    EXPECT_EQ(device->deviceId(), "") << "no device before it answers";
    EXPECT_TRUE(device->isConnectingUsb());

    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return !usb->isOpen(); }));
    ASSERT_TRUE(waitUntil([&] { return !usb->isConnecting(); })) << "the loop ends with the port";
    EXPECT_FALSE(device->isConnectingUsb());
}

} // namespace
