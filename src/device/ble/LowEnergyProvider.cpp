/*
 * Runs one device link at a time over the central's signals. connect() subscribes to the
 * connection state, a "connected" event starts service discovery, and only its completion marks
 * the link as up and tells the callback; from then on setNotifiable() and writeValue() can work.
 * Received bytes go to the reply parser as hex. The attempt counter makes late discoveries void,
 * while the link number tells callers which connection they are dealing with. Call init() before
 * relying on scan results or the adapter state.
 */
#include "LowEnergyProvider.h"

#include "core/Hex.h"
#include "core/Registry.h"
#include "device/SendPath.h"
#include "device/replies/ResponseParser.h"

#include <QLoggingCategory>

#include <exception>

// Defined outside the namespace because BluetoothController.cpp declares it there.
Q_LOGGING_CATEGORY(lcBle, "brenlow.device.ble")

namespace brenlow {

const QString LowEnergyProvider::kServiceUuid = QStringLiteral("6e400001-b5a3-f393-e0a9-e50e24dcca9e");
const QString LowEnergyProvider::kWriteUuid = QStringLiteral("6e400002-b5a3-f393-e0a9-e50e24dcca9e");
const QString LowEnergyProvider::kNotifyUuid = QStringLiteral("6e400003-b5a3-f393-e0a9-e50e24dcca9e");

LowEnergyProvider::LowEnergyProvider(BleCentral &central, ScanCallback onScanResult,
                                     ConnectionCallback onConnectionChange, ScanLookup lookup)
    : m_central(central), m_onScanResult(std::move(onScanResult)),
      m_onConnectionChange(std::move(onConnectionChange)), m_lookup(std::move(lookup))
{
}

// The signal handlers capture this without a context object, so they must be disconnected before
// the members go.
LowEnergyProvider::~LowEnergyProvider() { dispose(m_peripheral); }

void LowEnergyProvider::init()
{
    // Dropping the old subscriptions first lets init() run again without each event being
    // delivered twice.
    QObject::disconnect(m_adapterSubscription);
    QObject::disconnect(m_discoverySubscription);
    m_adapterSubscription =
        QObject::connect(&m_central, &BleCentral::adapterStateChanged, [this](BleAdapterState s) { m_state = s; });
    m_discoverySubscription =
        QObject::connect(&m_central, &BleCentral::discovered, [this](const BleAdvertisement &advertisement) {
            // Advertisements without a name are not passed on, as the scan list is filtered by
            // name.
            if (advertisement.name.isEmpty())
                return;
            BluetoothScanResult result;
            result.name = advertisement.name;
            result.deviceId = advertisement.address;
            if (!advertisement.manufacturerData.isEmpty())
                result.manufacturerData = advertisement.manufacturerData.first();
            result.peripheral = advertisement.address;
            result.rssi = advertisement.rssi;
            if (m_onScanResult)
                m_onScanResult(result);
        });
    // Read after subscribing, so a change of the adapter state in between is not missed.
    setUp();
}

void LowEnergyProvider::setUp() { m_state = m_central.adapterState(); }

void LowEnergyProvider::startScan() { m_central.startDiscovery(); }

void LowEnergyProvider::stopScan() { m_central.stopDiscovery(); }

void LowEnergyProvider::connect(const QString &deviceId)
{
    const auto entry = m_lookup ? m_lookup(deviceId) : std::nullopt;
    if (!entry)
        return;
    // The new number voids any discovery still running for an earlier attempt. The subscription
    // below is made before the central is asked to connect, so an event sent at once is caught.
    const quint64 attempt = ++m_attempt;
    QObject::disconnect(m_connectionSubscription);
    m_connectionSubscription = QObject::connect(
        &m_central, &BleCentral::connectionStateChanged,
        [this, deviceId, peripheral = entry->peripheral, attempt](const QString &address, bool connected) {
            onConnectionState(deviceId, peripheral, attempt, address, connected);
        });
    m_central.connectPeripheral(entry->peripheral);
}

void LowEnergyProvider::onConnectionState(const QString &deviceId, const QString &peripheral, quint64 attempt,
                                          const QString &address, bool connected)
{
    // The central's signal covers all its peripherals; only the one this attempt asked for
    // matters.
    if (address != peripheral)
        return;
    if (!connected) {
        // The link is ended before the callback runs, so the callback already sees currentLink()
        // as 0. An attempt that fails before its link was up is reported as well.
        if (m_peripheral == peripheral)
            endLink();
        if (m_onConnectionChange)
            m_onConnectionChange(deviceId, BluetoothConnectionState::Disconnected);
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    m_central.discoverServices(peripheral, [this, alive, deviceId, peripheral,
                                            attempt](std::optional<QList<BleService>> found) {
        // The alive test must come first, since reading m_attempt needs the provider to exist.
        if (alive.expired() || attempt != m_attempt)
            return; // a later connect or a disconnect came first
        if (!found)
            qCWarning(lcBle).noquote() << "service discovery failed on" << peripheral;
        // A failed discovery leaves an empty list and is still reported as connected;
        // setNotifiable() and writeValue() then return false because no service offers their
        // characteristic.
        m_services = found.value_or(QList<BleService>());
        m_peripheral = peripheral;
        // Set before the callback, because the handshake reads the number as soon as it starts.
        // Numbers go 1, 2, 3 over the run, with 0 in between while no link is up.
        m_upLink = ++m_links;
        QObject::disconnect(m_writeFailureSubscription);
        QObject::disconnect(m_writeConfirmSubscription);
        m_failedWrites = 0;
        m_writeFailureSubscription = QObject::connect(&m_central, &BleCentral::writeFailed, [this](const QString &address) {
            if (address != m_peripheral)
                return;
            qCInfo(lcBle).noquote() << m_peripheral << "did not confirm a write";
            // A confirmed write resets the count: two failures, a confirmation and three more
            // failures drop the link at the last of these, not at the third failure overall.
            if (++m_failedWrites >= kFailedWritesToDrop)
                dropFailedLink();
        });
        m_writeConfirmSubscription =
            QObject::connect(&m_central, &BleCentral::writeConfirmed, [this](const QString &address) {
                if (address == m_peripheral)
                    m_failedWrites = 0;
            });
        if (m_onConnectionChange)
            m_onConnectionChange(deviceId, BluetoothConnectionState::Connected);
    });
}

// Leaves m_links alone so that numbers are not reused, and the connection-state subscription too,
// which disconnect() ends itself.
void LowEnergyProvider::endLink()
{
    QObject::disconnect(m_notificationSubscription);
    QObject::disconnect(m_writeFailureSubscription);
    QObject::disconnect(m_writeConfirmSubscription);
    m_failedWrites = 0;
    m_services.clear();
    m_peripheral.clear();
    m_upLink = 0;
    m_dropping = false;
}

// Only asks the central. The link's state stays until the "disconnected" event or disconnect()
// runs endLink(), and m_dropping keeps further failed writes from asking again.
void LowEnergyProvider::dropFailedLink()
{
    if (m_dropping || m_peripheral.isEmpty())
        return;
    m_dropping = true;
    qCWarning(lcBle).noquote() << m_peripheral << "takes no more writes, the link is dropped";
    m_central.disconnectPeripheral(m_peripheral);
}

void LowEnergyProvider::disconnect(const QString &deviceId)
{
    const auto entry = m_lookup ? m_lookup(deviceId) : std::nullopt;
    if (!entry)
        return;
    m_central.disconnectPeripheral(entry->peripheral);
    // Voids a discovery still under way, which would otherwise bring the link up again. With the
    // subscription gone, a later "disconnected" event does not reach the callback, so the caller
    // has to clear the application's state.
    ++m_attempt;
    QObject::disconnect(m_connectionSubscription);
    endLink();
}

// The pointer leads into m_services and is valid only until that list is replaced or cleared.
const BleService *LowEnergyProvider::commandService() const
{
    for (const BleService &service : m_services)
        if (service.uuid.compare(kServiceUuid, Qt::CaseInsensitive) == 0)
            return &service;
    return nullptr;
}

namespace {

// Accepts a null service, so the result of commandService() can be passed straight in.
bool offers(const BleService *service, const QString &characteristic)
{
    return service && service->characteristics.contains(characteristic, Qt::CaseInsensitive);
}

} // namespace

bool LowEnergyProvider::setNotifiable()
{
    const BleService *service = commandService();
    if (m_peripheral.isEmpty() || !offers(service, kNotifyUuid)) {
        qCWarning(lcBle) << "notifications not switched on: no connected device with the command link";
        return false;
    }
    if (!m_central.enableNotifications(m_peripheral, kServiceUuid, kNotifyUuid)) {
        qCWarning(lcBle) << "notifications not switched on";
        return false;
    }
    // Replaced only once notifications are on, and never doubled: a second subscription would push
    // each reply into the buffer twice.
    QObject::disconnect(m_notificationSubscription);
    m_notificationSubscription = QObject::connect(
        &m_central, &BleCentral::notified,
        [this](const QString &address, const QString &characteristic, const QByteArray &value) {
            // Only the connected device's reply channel feeds the one receive buffer.
            if (address != m_peripheral || characteristic.compare(kNotifyUuid, Qt::CaseInsensitive) != 0)
                return;
            auto *parser = Registry::find<ResponseParser>();
            if (!parser)
                return;
            // Qt does not support exceptions leaving a slot, so a parser error is logged and ends
            // here.
            try {
                parser->pushBuffer(Hex::encode(value));
            } catch (const std::exception &e) {
                qCWarning(lcBle) << "received bytes not handled:" << e.what();
            }
        });
    return true;
}

// Turns the text into bytes before looking at the link, so unsendable text is refused without
// affecting the connection. On older firmware the hex text "0A1F" goes out as the two bytes 0x0A
// 0x1F, while "0A1" is refused.
bool LowEnergyProvider::writeValue(const QString &text, bool isAscii)
{
    QByteArray bytes;
    if (Helpers::isNewFirmwareVersion()) {
        auto framed = Helpers::getDataForWriteValueBle(text, isAscii);
        if (!framed) {
            qCWarning(lcBle).noquote() << "not written, the text cannot be sent:" << text;
            return false;
        }
        bytes = std::move(*framed);
    } else if (isAscii) {
        bytes = Helpers::characterBytes(text);
    } else {
        auto decoded = Hex::decode(text);
        if (!decoded) {
            qCWarning(lcBle).noquote() << "not written, not whole hex bytes:" << text;
            return false;
        }
        bytes = std::move(*decoded);
    }
    if (m_peripheral.isEmpty() || !offers(commandService(), kWriteUuid)) {
        qCInfo(lcBle).noquote() << "not written, no connected device with the command link:" << text;
        return false;
    }
    if (!m_central.write(m_peripheral, kServiceUuid, kWriteUuid, bytes)) {
        qCWarning(lcBle).noquote() << "write not started:" << text;
        // Failing to start a write drops the link at once, unlike unconfirmed writes, which are
        // counted first.
        dropFailedLink();
        return false;
    }
    return true;
}

// The id is not used. Raising the attempt number stops a pending discovery from subscribing again
// after this.
void LowEnergyProvider::dispose(const QString &)
{
    QObject::disconnect(m_adapterSubscription);
    QObject::disconnect(m_discoverySubscription);
    QObject::disconnect(m_connectionSubscription);
    QObject::disconnect(m_notificationSubscription);
    QObject::disconnect(m_writeFailureSubscription);
    QObject::disconnect(m_writeConfirmSubscription);
    ++m_attempt;
}

} // namespace brenlow
