/*
 * Gives the application one Bluetooth link to call, passing scans, connections and writes to a
 * LowEnergyProvider built on first use over the given central. Without a central there is no
 * provider, and requests then do nothing or return false. The object announces itself in the
 * shared DeviceLinks while it lives. Scan results and connection changes go from the provider
 * straight to BluetoothController, while leaving the connected device is handled here, by
 * resetting the parts that depended on it.
 */
#include "BluetoothConnection.h"

#include "BluetoothController.h"

#include "core/Registry.h"
#include "device/ConnectionReset.h"
#include "device/DeviceController.h"
#include "device/hooks/ArtHooks.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/hooks/CodingHooks.h"
#include "device/hooks/SensingHooks.h"
#include "device/replies/ResponseParser.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBle)

namespace brenlow {

BluetoothConnection::BluetoothConnection(BleCentral *central) : m_central(central)
{
    // DeviceLinks is created here if nothing has done so yet, so this object does not depend on
    // another link being built first.
    auto *links = Registry::find<DeviceLinks>();
    if (!links)
        links = &Registry::create<DeviceLinks>();
    links->ble = this;
}

BluetoothConnection::BluetoothConnection(std::unique_ptr<BleCentral> central)
    : BluetoothConnection(central.get())
{
    // The delegated constructor has only borrowed the raw pointer; ownership moves here, and the
    // pointer stays valid because the object itself does not move.
    m_ownedCentral = std::move(central);
}

BluetoothConnection::~BluetoothConnection()
{
    // The provider holds a reference to the central, so it goes first, while an owned central is
    // still alive.
    m_provider.reset();
    // The entry is cleared only if it still points here, so a connection registered later keeps
    // its place.
    if (auto *links = Registry::find<DeviceLinks>(); links && links->ble == this)
        links->ble = nullptr;
}

BluetoothConnection &BluetoothConnection::to() { return Registry::get<BluetoothConnection>(); }

void BluetoothConnection::init() { provider(); }

LowEnergyProvider *BluetoothConnection::provider()
{
    if (!m_provider && m_central) {
        // The controller is looked up at each call rather than captured, so the provider can
        // outlive it or exist before it; a missing controller reads as an unknown device.
        m_provider = std::make_unique<LowEnergyProvider>(
            *m_central, &BluetoothController::onScanResult, &BluetoothController::onConnectionChange,
            [](const QString &deviceId) -> std::optional<BluetoothScanResult> {
                auto *controller = Registry::find<BluetoothController>();
                return controller ? controller->findScanResult(deviceId) : std::nullopt;
            });
        m_provider->init();
    }
    return m_provider.get();
}

void BluetoothConnection::startScan()
{
    if (auto *p = provider())
        p->startScan();
    if (auto *controller = Registry::find<BluetoothController>())
        controller->setScanningActiveState(true);
}

void BluetoothConnection::stopScan()
{
    if (auto *p = provider())
        p->stopScan();
    if (auto *controller = Registry::find<BluetoothController>())
        controller->setScanningActiveState(false);
}

void BluetoothConnection::connect(const QString &deviceId)
{
    if (auto *p = provider())
        p->connect(deviceId);
}

void BluetoothConnection::disconnect(const QString &deviceId)
{
    if (auto *p = provider())
        p->disconnect(deviceId);
    auto *device = Registry::find<DeviceController>();
    // Dropping a peripheral other than the current device stops here, leaving the parser's buffer
    // and the application's state as they are.
    if (!device || deviceId != device->deviceId())
        return;
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
    qCInfo(lcBle).noquote() << "disconnect func " + deviceId + ", disconnected";
    leaveConnectedDevice();
}

// Each part is looked up separately, so one that is not registered does not keep the rest from
// being reset. Transfers are ended before the data-logging dialogs are told that the connection is
// over.
void BluetoothConnection::leaveConnectedDevice()
{
    if (auto *coding = CodingHooks::find())
        coding->leaveShell();
    if (auto *device = Registry::find<DeviceController>())
        device->clearDeviceOnConnection();
    endTransfersAtLinkLoss();
    // As over USB: the data-logging dialogs close (a download's says why it ended).
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->connectionEnded();
    if (auto *art = ArtHooks::find())
        art->connectionLeft();
    if (auto *sensing = SensingHooks::find())
        sensing->connectionEnded();
}

bool BluetoothConnection::setNotifiable()
{
    auto *p = provider();
    return p && p->setNotifiable();
}

bool BluetoothConnection::writeValue(const QString &text, bool isAscii)
{
    auto *p = provider();
    return p && p->writeValue(text, isAscii);
}

void BluetoothConnection::readValue()
{
    if (auto *p = provider())
        p->readValue();
}

bool BluetoothConnection::isAvailable()
{
    auto *p = provider();
    if (!p)
        return false;
    // Set-up is run on every query, before the provider is asked for its answer.
    p->setUp();
    return p->isAvailable();
}

void BluetoothConnection::dispose()
{
    auto *device = Registry::find<DeviceController>();
    // Uses the member directly, since provider() would build a provider merely to dispose of it.
    // The object itself stays until the destructor.
    if (m_provider)
        m_provider->dispose(device ? device->deviceId() : QString());
}

quint64 BluetoothConnection::currentLink()
{
    // Asking for the link never creates a provider; 0 is the answer while none exists.
    return m_provider ? m_provider->currentLink() : 0;
}

} // namespace brenlow
