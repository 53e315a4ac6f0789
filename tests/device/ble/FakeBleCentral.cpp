/*
 * Stands in for the platform's Bluetooth central on the registry's scheduler. Requests queue their
 * outcome through later(), while dropLink and notifyFrom emit directly. m_connected ties the parts
 * together: connecting and disconnecting change it, and service discovery, writes, notification
 * enabling and simulator replies check it.
 */
#include "FakeBleCentral.h"

#include "core/Hex.h"
#include "core/Registry.h"
#include "device/ble/LowEnergyProvider.h"

#include <algorithm>

namespace brenlow::test {

FakeBleCentral::FakeBleCentral(QString deviceAddress) : m_deviceAddress(std::move(deviceAddress))
{
    // Tests rely on this order: removeLast() takes the command link away, and a rotation by two
    // brings it to the front.
    services = {{QStringLiteral("00001800-0000-1000-8000-00805f9b34fb"), {QStringLiteral("00002a00-0000-1000-8000-00805f9b34fb")}},
                {QStringLiteral("00001801-0000-1000-8000-00805f9b34fb"), {}},
                {LowEnergyProvider::kServiceUuid, {LowEnergyProvider::kWriteUuid, LowEnergyProvider::kNotifyUuid}}};
}

Scheduler &FakeBleCentral::clock() const { return Registry::get<Scheduler>(); }

devsim::DeviceSimulator &FakeBleCentral::sim()
{
    // Built on first use because the central is created before the scheduler is registered, and
    // clock() needs it. A reply that comes after the link has gone is dropped.
    if (!m_sim)
        m_sim = std::make_unique<devsim::DeviceSimulator>(clock(), [this](const QByteArray &bytes) {
            if (m_connected.contains(m_deviceAddress))
                emit notified(m_deviceAddress, LowEnergyProvider::kNotifyUuid, bytes);
        });
    return *m_sim;
}

FakeBleCentral::~FakeBleCentral() = default;

// Even a delay of 0 runs fn on a later turn, not inside the caller. The weak pointer expires with
// the central, so calls still queued in the longer-lived scheduler then do nothing instead of
// touching a dead object.
void FakeBleCentral::later(std::function<void()> fn)
{
    std::weak_ptr<int> alive = m_alive;
    clock().after(0, [alive, fn = std::move(fn)] {
        if (!alive.expired())
            fn();
    });
}

void FakeBleCentral::setAdapterState(BleAdapterState state)
{
    m_adapter = state;
    later([this, state] { emit adapterStateChanged(state); });
}

void FakeBleCentral::advertise(const BleAdvertisement &advertisement)
{
    // Discovery is checked on delivery, so an advertisement queued before stopDiscovery() and
    // delivered after it is lost.
    later([this, advertisement] {
        if (m_discovering)
            emit discovered(advertisement);
    });
}

void FakeBleCentral::startDiscovery()
{
    m_discovering = true;
    ++m_discoveryStarts;
}

void FakeBleCentral::stopDiscovery() { m_discovering = false; }

void FakeBleCentral::connectPeripheral(const QString &address)
{
    // The switch is used up at the call, not on delivery, so it hits exactly this connect even
    // when another is queued in the same turn.
    const bool fail = failNextConnect;
    failNextConnect = false;
    later([this, address, fail] {
        if (!fail)
            m_connected.insert(address);
        emit connectionStateChanged(address, !fail);
    });
}

// The link counts as down at once and only the event is late. An address that is not connected
// still counts as a request but yields no event.
void FakeBleCentral::disconnectPeripheral(const QString &address)
{
    ++m_disconnectRequests;
    if (!m_connected.remove(address))
        return;
    later([this, address] { emit connectionStateChanged(address, false); });
}

void FakeBleCentral::dropLink(const QString &address)
{
    // Removed before the signal, so listeners that ask isConnected() already see the link down.
    m_connected.remove(address);
    emit connectionStateChanged(address, false);
}

void FakeBleCentral::notifyFrom(const QString &address, const QString &characteristic, const QByteArray &value)
{
    emit notified(address, characteristic, value);
}

// Both the link and the service list are read on delivery: a link lost in between gives nullopt,
// which differs from an empty list.
void FakeBleCentral::discoverServices(const QString &address, ServicesCallback done)
{
    later([this, address, done = std::move(done)] {
        if (m_connected.contains(address))
            done(services);
        else
            done(std::nullopt);
    });
}

bool FakeBleCentral::offers(const QString &service, const QString &characteristic) const
{
    for (const BleService &s : services)
        if (s.uuid == service && s.characteristics.contains(characteristic))
            return true;
    return false;
}

// Returning false means the write never started: nothing is recorded and no event follows. True
// promises one later event, confirmed or failed.
bool FakeBleCentral::write(const QString &address, const QString &service, const QString &characteristic,
                           const QByteArray &bytes)
{
    if (!m_connected.contains(address) || !offers(service, characteristic) ||
        characteristic != LowEnergyProvider::kWriteUuid)
        return false;
    // Recorded before the failure check, so writes() also holds the writes that will be told as
    // failed.
    m_writes.append({clock().now(), Hex::encode(bytes)});
    if (failWrites || failNextWrites > 0) {
        // The floor of 0 matters when failWrites alone causes the failure: the count would
        // otherwise go from 0 to -1.
        failNextWrites = std::max(0, failNextWrites - 1);
        later([this, address] { emit writeFailed(address); });
        return true;
    }
    later([this, address, bytes] {
        // Writes to another peripheral are confirmed too, but reach no simulator. For the device,
        // the bytes go in before the confirmation is told.
        if (address == m_deviceAddress)
            sim().receive(bytes);
        emit writeConfirmed(address);
    });
    return true;
}

// Enabling is only checked and counted; simulator replies and notifyFrom do not wait for it.
bool FakeBleCentral::enableNotifications(const QString &address, const QString &service,
                                         const QString &characteristic)
{
    if (!m_connected.contains(address) || !offers(service, characteristic))
        return false;
    ++m_notificationEnables;
    return true;
}

QStringList FakeBleCentral::writtenHex() const
{
    QStringList all;
    for (const Write &w : m_writes)
        all << w.hex;
    return all;
}

QList<qint64> FakeBleCentral::writeTimes(const QString &hex) const
{
    QList<qint64> times;
    for (const Write &w : m_writes)
        if (w.hex == hex)
            times << w.at;
    return times;
}

int FakeBleCentral::connectionListeners() const
{
    // receivers() counts connections, so a listener connected twice counts as 2, which is how a
    // doubled subscription shows up. The text must match the signal's declared signature.
    return receivers(SIGNAL(connectionStateChanged(QString, bool)));
}

} // namespace brenlow::test
