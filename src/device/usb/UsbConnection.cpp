#include "UsbConnection.h"

#include "core/Hex.h"
#include "core/Helpers.h"
#include "core/Registry.h"
#include "device/ConnectionReset.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/hooks/SensingHooks.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcUsb, "brenlow.device.usb")

namespace brenlow {

namespace {

const QString kNotConnected = QStringLiteral("USB port is not connected");
const QString kUsb = QStringLiteral("usb");
const QString kNoAnswerKey = QStringLiteral("No_device_answered_on_USB");
// The words for a connect that finds no port to try, or cannot open the one
// it chose: each attempt withdraws what the one before said.
const QString kNoPortKey = QStringLiteral("No_USB_port_found");
const QString kNotAllowedKey = QStringLiteral("USB_port_not_allowed");
const QString kNotOpenedKey = QStringLiteral("USB_port_could_not_be_opened");

Scheduler &scheduler() { return Registry::get<Scheduler>(); }

void logProblem(const QString &reason)
{
    qCWarning(lcUsb).noquote() << "Problem connection usb!!!!!" << reason;
}

// The device's port: the first whose description mentions a UART (the device's
// USB to UART bridge), else the last one listed.
const SerialPortInfo &choosePort(const std::vector<SerialPortInfo> &ports)
{
    const auto uart = std::find_if(ports.begin(), ports.end(), [](const SerialPortInfo &port) {
        return port.description.contains(QLatin1String("uart"), Qt::CaseInsensitive);
    });
    return uart != ports.end() ? *uart : ports.back();
}

QString sensorsText(const QList<SensorData> &sensors)
{
    QStringList parts;
    for (const SensorData &sensor : sensors)
        parts << QStringLiteral("%1 %2 = %3 %4")
                     .arg(sensor.ID.value_or(-1))
                     .arg(sensor.name.value_or(QString()))
                     .arg(sensor.value ? QString::number(*sensor.value) : QStringLiteral("-"))
                     .arg(sensor.unit.value_or(QString()));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

UsbConnection::UsbConnection(std::unique_ptr<SerialBackend> backend) : m_backend(std::move(backend))
{
    auto *links = Registry::find<DeviceLinks>();
    if (!links)
        links = &Registry::create<DeviceLinks>();
    links->usb = this;
}

UsbConnection::~UsbConnection()
{
    m_life->alive = false;
    if (auto *s = Registry::find<Scheduler>()) {
        s->cancel(m_readTimer);
        s->cancel(m_monitorTimer);
        s->cancel(m_statusTimer);
        s->cancel(m_failedWriteEnd);
        s->cancel(m_retryTimer);
        s->cancel(m_answerTimer);
    }
    if (auto *parser = Registry::find<ResponseParser>())
        parser->setFrameWatch({});
    m_backend->close();
    if (auto *links = Registry::find<DeviceLinks>(); links && links->usb == this)
        links->usb = nullptr;
}

UsbConnection &UsbConnection::to() { return Registry::get<UsbConnection>(); }

bool UsbConnection::fail(const QString &error)
{
    m_lastError = error;
    qCInfo(lcUsb).noquote() << "write failed:" << error;
    return false;
}

QCoro::Task<> UsbConnection::connect()
{
    // Connecting twice would open a second poll on the same device.
    if (m_backend->isOpen()) {
        qCDebug(lcUsb).noquote() << "already connected on" << m_portName;
        co_return;
    }

    DeviceController &controller = DeviceController::to();
    for (const QString &key : {kNoPortKey, kNotAllowedKey, kNotOpenedKey, kNoAnswerKey})
        controller.withdrawWindowMessage(key);
    // Nothing to try is said at once: the user pressed the button.
    const auto ports = m_backend->listPorts();
    if (!ports || ports->empty()) {
        logProblem(ports ? QStringLiteral("no serial port is listed") : m_backend->lastError());
        controller.sayInWindow(kNoPortKey);
        co_return;
    }
    m_portNames.clear();
    for (const SerialPortInfo &port : *ports)
        m_portNames << port.name;

    const QString name = choosePort(*ports).name;
    if (!m_backend->open(name)) {
        logProblem(m_backend->lastError());
        // Refused by the system (a user outside the group that may use
        // serial ports): said with what to do about it.
        controller.sayInWindow(m_backend->lastOpenWasRefused() ? kNotAllowedKey : kNotOpenedKey);
        co_return;
    }
    if (!m_backend->configure()) {
        logProblem(m_backend->lastError());
        // A port that cannot carry the link is not kept open.
        m_backend->close();
        controller.sayInWindow(kNotOpenedKey);
        co_return;
    }
    startReadPolling();
    m_portName = name;
    qCInfo(lcUsb).noquote() << "opened" << name << "- waiting for its device to answer";

    const quint64 session = ++m_session;
    struct Running {
        std::shared_ptr<Life> life;
        explicit Running(std::shared_ptr<Life> l) : life(std::move(l)) { ++life->handshakes; }
        ~Running() { --life->handshakes; }
    } running(m_life);
    // After every wait: the connection may have ended (disconnect, unplug, a
    // new connect) or the transport may be gone.
    const auto ended = [this, life = m_life, session] { return !life->alive || session != m_session; };

    resetForNewConnection();
    // No device yet: the screens show the attempt, and the port becomes the
    // device's link with its first verified reply (answered()).
    m_answered = false;
    m_portSpoke = false;
    DeviceController::to().setIsConnectingUsb(true);
    if (auto *parser = Registry::find<ResponseParser>())
        parser->setFrameWatch([this, life = m_life, session] {
            if (life->alive && session == m_session && m_portSpoke)
                answered();
        });
    m_answerTimer = scheduler().after(kNoAnswerMs, [this, life = m_life, session] {
        if (!life->alive || session != m_session)
            return;
        m_answerTimer = Scheduler::kNoTimer;
        if (!m_answered)
            noAnswer();
    });
    m_monitorTimer = scheduler().every(kUnplugCheckMs, [this] { unplugCheck(); });

    const QString idRequest = Command::frame(Command::GET_ALL_SENSORS_ID);
    qCInfo(lcUsb).noquote() << "Get all sensors ID Started: " + idRequest;
    // The device's reply fills both lists; it is asked again until it answers
    // (or, silent, until kNoAnswerMs closes the port).
    while (!m_answered || DeviceController::to().sensorsData().isEmpty() || DeviceController::to().sensorsId().isEmpty()) {
        if (!write(idRequest, false)) {
            logProblem(m_lastError);
            // The port refused it: the link ends.
            if (linkEnding())
                co_return;
        }
        co_await scheduler().delay(kSensorIdRetryMs);
        if (ended())
            co_return;
    }

    qCInfo(lcUsb).noquote() << "Get all sensors STATUS Started: 471410";
    if (!writeValue(Command::frame(Command::GET_STATUS))) {
        logProblem(m_lastError);
        if (linkEnding())
            co_return;
    }
    checkStatusAnswered(session, 0);
    co_await scheduler().delay(kStatusWaitMs);
    if (ended())
        co_return;

    const DeviceController &device = DeviceController::to();
    qCInfo(lcUsb).noquote() << "sensorsId:" << Helpers::idsText(device.sensorsId());
    qCInfo(lcUsb).noquote() << "sensorsData:" << sensorsText(device.sensorsData());
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->deviceReady();

    co_await scheduler().delay(kSettleMs);
}

void UsbConnection::answered()
{
    if (m_answered)
        return;
    m_answered = true;
    if (auto *s = Registry::find<Scheduler>())
        s->cancel(m_answerTimer);
    m_answerTimer = Scheduler::kNoTimer;
    if (auto *parser = Registry::find<ResponseParser>())
        parser->setFrameWatch({});
    qCInfo(lcUsb).noquote() << "the device on" << m_portName << "answered: connected";
    DeviceController &device = DeviceController::to();
    device.setDevice(kUsb, kUsb, ConnectionType::kUsb);
    device.setIsConnectingUsb(false);
}

void UsbConnection::noAnswer()
{
    qCWarning(lcUsb).noquote() << "no device answered on" << m_portName << "in" << kNoAnswerMs << "ms; the port is closed";
    DeviceController &device = DeviceController::to();
    // A Bluetooth device connected meanwhile keeps the link's state, and
    // nothing needs saying of a port the user has turned away from.
    if (device.connectionType() == ConnectionType::kBle) {
        closePort();
        return;
    }
    disconnect();
    device.sayInWindow(kNoAnswerKey);
}

void UsbConnection::checkStatusAnswered(quint64 session, int retried)
{
    m_statusTimer = scheduler().after(kStatusAnswerMs, [this, life = m_life, session, retried] {
        if (!life->alive || session != m_session)
            return;
        m_statusTimer = Scheduler::kNoTimer;
        // The connect cleared the record; any status reply since has filled it.
        if (!(DeviceController::to().deviceStatus() == DeviceStatus()))
            return;
        if (retried >= kStatusRetries) {
            qCWarning(lcUsb).noquote() << "no status after" << retried + 1 << "requests";
            return;
        }
        const QString request = Command::frame(Command::GET_STATUS);
        qCInfo(lcUsb).noquote() << "No status yet, asking again: " + request;
        if (!writeValue(request)) {
            logProblem(m_lastError);
            if (linkEnding())
                return;
        }
        checkStatusAnswered(session, retried + 1);
    });
}

void UsbConnection::disconnect()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
    closePort();

    if (auto *device = Registry::find<DeviceController>()) {
        device->clearDeviceOnConnection();
        endTransfersAtLinkLoss();
        if (auto *dataLogging = DataLoggingHooks::find())
            dataLogging->connectionEnded();
        if (auto *sensing = SensingHooks::find())
            sensing->connectionEnded();
    }
}

void UsbConnection::closePort()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->setFrameWatch({});
    if (auto *s = Registry::find<Scheduler>()) {
        s->cancel(m_monitorTimer);
        s->cancel(m_readTimer);
        s->cancel(m_statusTimer);
        s->cancel(m_failedWriteEnd);
        s->cancel(m_retryTimer);
        s->cancel(m_answerTimer);
    }
    m_answerTimer = Scheduler::kNoTimer;
    m_failedWriteEnd = Scheduler::kNoTimer;
    m_retryTimer = Scheduler::kNoTimer;
    m_monitorTimer = Scheduler::kNoTimer;
    m_readTimer = Scheduler::kNoTimer;
    m_statusTimer = Scheduler::kNoTimer;
    if (m_backend->isOpen()) {
        qCInfo(lcUsb).noquote() << "disconnected from" << m_portName;
        m_backend->close();
    }
    m_portName.clear();
    m_outgoing.clear();
    m_stalledSince = -1;
    m_answered = false;
    m_portSpoke = false;
    ++m_session;
    if (auto *device = Registry::find<DeviceController>())
        device->setIsConnectingUsb(false);
}

bool UsbConnection::writeValue(const QString &text, bool isAscii)
{
    // Until its device has answered, a port may be anything (the machine's
    // own serial port): no poll, program or setting goes to it.
    if (m_backend->isOpen() && !m_answered)
        return fail(QStringLiteral("no device has answered on %1 yet").arg(m_portName));
    return write(text, isAscii);
}

bool UsbConnection::write(const QString &text, bool isAscii)
{
    QByteArray bytes;
    if (isAscii) {
        bytes = Helpers::characterBytes(text);
    } else {
        auto decoded = Hex::decode(text);
        if (!decoded)
            return fail(QStringLiteral("not whole hex bytes: ") + text);
        bytes = std::move(*decoded);
    }
    if (!m_backend->isOpen())
        return fail(kNotConnected);
    // The port refused or stopped taking bytes: nothing more goes out on it.
    if (m_failedWriteEnd != Scheduler::kNoTimer)
        return fail(m_lastError);
    const bool waiting = !m_outgoing.isEmpty();
    m_outgoing += bytes;
    // Behind bytes the port has not taken yet, it goes out after them.
    if (waiting)
        return true;
    return sendOutgoing();
}

bool UsbConnection::sendOutgoing()
{
    const auto written = m_backend->write(m_outgoing, kWriteTimeoutMs);
    if (!written) {
        fail(m_backend->lastError());
        m_outgoing.clear();
        endLinkAfterFailedWrite();
        return false;
    }
    if (*written > 0) {
        m_outgoing.remove(0, *written);
        m_stalledSince = -1;
    } else if (m_stalledSince < 0) {
        m_stalledSince = scheduler().now();
    }
    if (!m_outgoing.isEmpty()) {
        qCDebug(lcUsb).noquote() << m_backend->lastError() << "- the rest goes on later";
        retryOutgoing();
        return true;
    }
    const auto drained = m_backend->drain(kDrainTimeoutMs);
    if (!drained) {
        fail(m_backend->lastError());
        endLinkAfterFailedWrite();
        return false;
    }
    if (!*drained)
        qCDebug(lcUsb).noquote() << m_backend->lastError();
    return true;
}

void UsbConnection::retryOutgoing()
{
    if (m_stalledSince >= 0 && scheduler().now() - m_stalledSince >= kStalledWriteMs) {
        fail(QStringLiteral("%1 took no byte in %2 ms").arg(m_portName).arg(scheduler().now() - m_stalledSince));
        m_outgoing.clear();
        endLinkAfterFailedWrite();
        return;
    }
    if (m_retryTimer != Scheduler::kNoTimer)
        return;
    m_retryTimer = scheduler().after(kWriteRetryMs, [this, life = m_life, session = m_session] {
        if (!life->alive)
            return;
        m_retryTimer = Scheduler::kNoTimer;
        if (session == m_session && !m_outgoing.isEmpty())
            sendOutgoing();
    });
}

void UsbConnection::endLinkAfterFailedWrite()
{
    if (m_failedWriteEnd != Scheduler::kNoTimer)
        return;
    // Ended on the next turn, not inside the write: the caller (the request
    // queue arming its wait, a handshake step) finishes first, and the end of
    // the link then clears what it left.
    m_failedWriteEnd = scheduler().after(0, [this, life = m_life, session = m_session] {
        if (!life->alive)
            return;
        m_failedWriteEnd = Scheduler::kNoTimer;
        if (session != m_session)
            return;
        qCWarning(lcUsb).noquote() << m_portName << "takes no more writes (" + m_lastError + "), the link ends";
        disconnect();
    });
}

void UsbConnection::startReadPolling()
{
    Scheduler &s = scheduler();
    s.cancel(m_readTimer);
    m_readTimer = s.every(kReadPollMs, [this] { readTick(); });
}

void UsbConnection::readTick()
{
    // A failing tick is skipped: the next one tries again, and a port that has
    // gone is found by the unplug check.
    if (!m_backend->isOpen())
        return;
    const auto waiting = m_backend->bytesWaiting();
    if (!waiting || *waiting <= 0)
        return;
    const auto bytes = m_backend->read(std::min(*waiting, kMaxReadBytes));
    if (!bytes || bytes->isEmpty())
        return;
    m_portSpoke = true;
    auto *parser = Registry::find<ResponseParser>();
    if (!parser)
        return;
    try {
        parser->pushBuffer(Hex::encode(*bytes));
    } catch (const std::exception &e) {
        qCWarning(lcUsb) << "received bytes not handled:" << e.what();
    }
}

void UsbConnection::unplugCheck()
{
    const auto ports = m_backend->listPorts();
    if (!ports) {
        // Not knowing the ports is no sign that ours has gone.
        qCInfo(lcUsb).noquote() << m_backend->lastError();
        return;
    }
    m_portNames.clear();
    for (const SerialPortInfo &port : *ports)
        m_portNames << port.name;
    if (m_portNames.contains(m_portName))
        return;
    qCInfo(lcUsb).noquote() << m_portName << "has left the system";
    disconnect();
}

} // namespace brenlow
