/*
 * Turns what the low-energy provider reports into application state. Scan results are filtered by
 * device family and merged into one list, which connecting, disconnecting and the handshake look
 * devices up in. A "connected" event starts a coroutine that switches replies on, asks for the
 * sensors, polls until they are there and then sends the opening commands; a "disconnected" event
 * clears the connection. The two static callbacks find the controller through the registry, so
 * events that come without one do nothing. Both objects must be registered before init() if the
 * link is to be set up.
 */
#include "BluetoothController.h"

#include "BluetoothConnection.h"

#include "core/MyApp.h"
#include "core/Helpers.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/ConnectionReset.h"
#include "device/DateTimeCommand.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/hooks/CodingHooks.h"
#include "device/hooks/ControlHooks.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/replies/ResponseParser.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"

#include <QLoggingCategory>

// The category is defined at global scope in LowEnergyProvider.cpp, so this declaration has to
// stay outside the namespace to name the same one.
Q_DECLARE_LOGGING_CATEGORY(lcBle)

namespace brenlow {

namespace {

// Log text only: a sensor without an ID shows as -1 and one without a name as empty text, so (3,
// "Temp") followed by a sensor with neither gives "[3 Temp, -1 ]".
QString sensorsText(const QList<SensorData> &sensors)
{
    QStringList parts;
    for (const SensorData &sensor : sensors)
        parts << QStringLiteral("%1 %2").arg(sensor.ID.value_or(-1)).arg(sensor.name.value_or(QString()));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void send(quint8 opcode) { Helpers::writeValue(Command::frame(opcode)); }

} // namespace

BluetoothController::BluetoothController(QObject *parent) : QObject(parent) {}

// Handshakes still waiting hold their own reference to the Life block, so they can read this flag
// after the controller's memory is gone.
BluetoothController::~BluetoothController() { m_life->alive = false; }

BluetoothController &BluetoothController::to() { return Registry::get<BluetoothController>(); }

void BluetoothController::init()
{
    onInit();
    if (auto *link = Registry::find<BluetoothConnection>())
        link->init();
}

void BluetoothController::onInit() { checkBluetoothAvailability(); }

void BluetoothController::checkBluetoothAvailability()
{
    m_isBluetoothAvailable = true;
    emit isBluetoothAvailableChanged();
    emit changed();
}

void BluetoothController::dispose()
{
    if (auto *link = Registry::find<BluetoothConnection>())
        link->dispose();
}

// Only records and announces the state; starting or stopping discovery is up to the caller.
void BluetoothController::setScanningActiveState(bool scanning)
{
    m_isScanning = scanning;
    emit isScanningChanged();
    emit changed();
}

void BluetoothController::onScanResult(const BluetoothScanResult &result)
{
    if (auto *controller = Registry::find<BluetoothController>())
        controller->updateScanResults(result);
}

void BluetoothController::updateScanResults(const BluetoothScanResult &result)
{
    // The match is case-sensitive and at the start of the name: "Velmora 12" is kept, "velmora 12"
    // and "My Velmora" are dropped.
    bool family = false;
    for (const QString &prefix : kFamilyPrefixes)
        family = family || result.name.startsWith(prefix, Qt::CaseSensitive);
    if (!family)
        return;
    auto same = std::find_if(m_scanResults.begin(), m_scanResults.end(),
                             [&](const BluetoothScanResult &entry) { return entry.deviceId == result.deviceId; });
    if (same != m_scanResults.end())
        *same = result;
    else
        m_scanResults.append(result);
    // Signalled for each accepted result, even when an update leaves the entry's values as they
    // were.
    emit scanResultsChanged();
    emit changed();
}

// Matches by name, then keeps by id: if two entries carry the connected name, only the first one's
// id survives.
void BluetoothController::resetScanResult()
{
    if (m_scanResults.isEmpty())
        return;
    const QString connectedName = DeviceController::to().deviceName();
    const auto named = std::find_if(m_scanResults.cbegin(), m_scanResults.cend(),
                                    [&](const BluetoothScanResult &entry) { return entry.name == connectedName; });
    if (named == m_scanResults.cend()) {
        m_scanResults.clear();
    } else {
        // Copied because named points into the list that removeIf is about to change.
        const QString keep = named->deviceId;
        m_scanResults.removeIf([&](const BluetoothScanResult &entry) { return entry.deviceId != keep; });
    }
    emit scanResultsChanged();
    emit changed();
}

void BluetoothController::resetScanResultExceptConnected()
{
    const QString connected = DeviceController::to().deviceId();
    m_scanResults.removeIf([&](const BluetoothScanResult &entry) { return entry.deviceId != connected; });
    emit scanResultsChanged();
    emit changed();
}

// Returns a copy, so the result stays valid when a later scan event changes the list.
std::optional<BluetoothScanResult> BluetoothController::findScanResult(const QString &deviceId) const
{
    for (const BluetoothScanResult &entry : m_scanResults)
        if (entry.deviceId == deviceId)
            return entry;
    return std::nullopt;
}

void BluetoothController::onConnectionChange(const QString &deviceId, BluetoothConnectionState state)
{
    qCInfo(lcBle).noquote() << "ConnectionChange " + deviceId + ", " + toString(state);
    auto *controller = Registry::find<BluetoothController>();
    if (!controller)
        return;
    if (state == BluetoothConnectionState::Connected)
        controller->handshake(deviceId); // runs on; it ends by itself
    else
        controller->connectionLost(deviceId);
}

// The connecting flag and the receive buffer are reset for whichever device was lost, including an
// attempt that never came up. The rest is cleared only when the lost device is the current one;
// the empty check keeps an empty id from matching when there is no current device.
void BluetoothController::connectionLost(const QString &deviceId)
{
    auto &device = DeviceController::to();
    device.setIsConnecting(false);
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
    if (!device.deviceId().isEmpty() && device.deviceId() == deviceId)
        BluetoothConnection::leaveConnectedDevice();
}

void BluetoothController::handshakeFailed(const QString &deviceId)
{
    DeviceController::to().setConnectionMsgFailed(translate(QStringLiteral("Connection_Failed._Try_again!")));
    auto &link = BluetoothConnection::to();
    link.startScan();
    link.disconnect(deviceId);
}

// The id is taken by value because the coroutine outlives the caller's string. Members of the
// controller are used only before the first wait; after that the code works through life and local
// references, and only once gone() has returned false.
QCoro::Task<> BluetoothController::handshake(QString deviceId)
{
    // Counts this run for as long as the coroutine frame lives, so each co_return lowers
    // runningHandshakes() without code of its own.
    struct Running {
        std::shared_ptr<Life> life;
        explicit Running(std::shared_ptr<Life> l) : life(std::move(l)) { ++life->handshakes; }
        ~Running() { --life->handshakes; }
    } running(m_life);
    const std::shared_ptr<Life> life = m_life;
    auto &device = DeviceController::to();
    auto &link = BluetoothConnection::to();
    Scheduler &scheduler = Registry::get<Scheduler>();
    // The link this handshake belongs to.
    const quint64 ownLink = link.currentLink();
    // After every wait: the application may be tearing down, or a newer
    // connection may have taken over, which this one leaves alone.
    const auto gone = [life, &device, &link, ownLink] {
        // The order matters: the alive flag is tested first, and link is not touched once the
        // controller or the device state has gone.
        if (!life->alive || Registry::find<DeviceController>() != &device)
            return true;
        const quint64 current = link.currentLink();
        // No link at all (0) does not count as gone. If this handshake's link 4 has dropped, the
        // run goes on to report the failure; if link 5 is up instead, it leaves silently.
        return current != 0 && current != ownLink;
    };

    resetForNewConnection();
    const auto entry = findScanResult(deviceId);
    if (!entry) {
        qCWarning(lcBle).noquote() << "connected device not in the scan list:" << deviceId;
        co_return;
    }
    device.setDevice(deviceId, entry->name, QStringLiteral("BLE"));

    // Without the reply channel the sensors never come, and the watchdog
    // below ends the attempt.
    link.setNotifiable();
    device.setIsConnectingBleWhenFailedActive(true);
    device.changeConnectingBleWhenFailed();

    co_await scheduler.delay(kSettleMs);
    if (gone())
        co_return;

    // Sent once: the response timer repeats it while the device is silent.
    const QString idRequest = Command::frame(Command::GET_ALL_SENSORS_ID);
    qCInfo(lcBle).noquote() << "Get all sensors ID Started: " + idRequest;
    Helpers::writeValue(idRequest);

    // Taken after the settling pause, so those 2000 ms do not count. With polls at about 0, 800
    // and 1600 ms, the third is the first past kNoAnswerMs (1000) and gives the hint.
    const qint64 started = scheduler.now();
    bool hinted = false;
    for (;;) {
        // A link that has ended (dropped by the device, or by the hint below)
        // cannot answer; its placeholder sensors are no answer either.
        if (!link.isLinkUp(ownLink)) {
            handshakeFailed(deviceId);
            co_return;
        }
        // Both lists must be filled. This comes before the watchdog test, so sensors that arrived
        // during the last wait still win over a watchdog that ran out in it.
        if (!device.sensorsData().isEmpty() && !device.sensorsId().isEmpty())
            break;
        if (!device.isConnectingBleWhenFailed()) {
            handshakeFailed(deviceId);
            co_return;
        }
        // The flag limits the hint to once per handshake. Ending the link here makes currentLink()
        // 0, so the pass after the next wait takes the failure exit at the top of the loop.
        if (!hinted && scheduler.now() - started > kNoAnswerMs) {
            hinted = true;
            link.disconnect(deviceId);
            if (auto *control = ControlHooks::find())
                control->showPythonConnectMsg();
        }
        co_await scheduler.delay(kSensorPollMs);
        if (gone())
            co_return;
    }

    send(Command::GET_STATUS);
    send(Command::INFO_ANIMATIONS_MEMORY);
    qCInfo(lcBle).noquote() << "DeviceController.to.sensorsId.value " + Helpers::idsText(device.sensorsId());
    qCInfo(lcBle).noquote() << "DeviceController.to.sensorsData.value " + sensorsText(device.sensorsData());
    qCInfo(lcBle).noquote() << "infoAnimationsMemory " + device.infoAnimationsMemory();

    // Skipped when no clock command can be made; the remaining requests are still sent.
    if (const auto clock = Helpers::currentDateTimeCommand()) {
        qCInfo(lcBle).noquote() << "Set date & time : " + *clock;
        Helpers::writeValue(*clock);
    }

    send(Command::READ_SENSORS_CONDITIONS);
    send(Command::READ_OUTPUTS);
    send(Command::READ_CONTROL_TIME);

    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->deviceReady();
    // Reached only on success, after the opening requests have been handed to the send path. The
    // watchdog is switched off here too, as it has nothing left to guard.
    device.setIsConnecting(false);
    device.setIsConnectingBleWhenFailedActive(false);
    MyApp::to().eventHandler.raise();
    if (auto *coding = CodingHooks::find())
        coding->clearTerminal();
}

// Both overloads create the controller before the link and start nothing; init() does that later.
void installBluetooth(BleCentral *central)
{
    Registry::create<BluetoothController>();
    Registry::create<BluetoothConnection>(central);
}

void installBluetooth(std::unique_ptr<BleCentral> central)
{
    Registry::create<BluetoothController>();
    Registry::create<BluetoothConnection>(std::move(central));
}

} // namespace brenlow
