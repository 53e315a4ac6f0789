#pragma once

#include "BleCentral.h"
#include "BluetoothScanResult.h"

#include <QMetaObject>

#include <functional>
#include <memory>

namespace brenlow {

// The link to one device over a Bluetooth Low Energy central: scanning, one
// connection, its notifications and its writes. The device offers its command
// link as one service with a write and a notify characteristic, found by their
// UUIDs (the order of discovered services differs between Bluetooth stacks).
//
// Scan results and connection changes go to the two callbacks it is created
// with; the scan list it connects from is asked through the lookup.
class LowEnergyProvider {
public:
    static const QString kServiceUuid;
    static const QString kWriteUuid;
    static const QString kNotifyUuid;
    // Writes the device does not confirm this many times in a row (none
    // confirmed between them) end the link; one such write loses only its
    // command, which the request's resends make good.
    static constexpr int kFailedWritesToDrop = 3;

    using ScanCallback = std::function<void(const BluetoothScanResult &)>;
    using ConnectionCallback = std::function<void(const QString &deviceId, BluetoothConnectionState)>;
    // The first scan-list entry with that id, if any.
    using ScanLookup = std::function<std::optional<BluetoothScanResult>(const QString &deviceId)>;

    LowEnergyProvider(BleCentral &central, ScanCallback onScanResult, ConnectionCallback onConnectionChange,
                      ScanLookup lookup);
    ~LowEnergyProvider();
    LowEnergyProvider(const LowEnergyProvider &) = delete;
    LowEnergyProvider &operator=(const LowEnergyProvider &) = delete;

    // Listens to adapter and discovery events, then takes the present adapter state.
    void init();
    void setUp();

    void startScan();
    void stopScan();

    // Connects a scan-list entry (nothing for an unknown id). The services are
    // discovered before "connected" is reported; a later connect replaces the
    // earlier connection-state subscription.
    void connect(const QString &deviceId);
    // Asks the central to drop the entry's peripheral and ends the connection-state
    // and notification subscriptions and the services: the provider serves one
    // connection, so this ends the connected device's notifications whatever the id.
    void disconnect(const QString &deviceId);

    // Switches the device's replies on; they go to the reply parser as
    // lower-case hex text. False (logged) without a connected device offering
    // the notify characteristic.
    bool setNotifiable();
    // Writes one command with response. isAscii false: hex text; true: the
    // text's UTF-8 bytes (Helpers::characterBytes). Devices with firmware
    // above 1.05 get the framed form. False (nothing written) for text that is
    // not whole hex bytes, or without a connected device offering the write
    // characteristic. A write that the connected device's link cannot start,
    // or writes that it does not confirm kFailedWritesToDrop times in a row,
    // end that link: the central is asked to drop it, and its "disconnected"
    // event ends the connection as when the device goes away.
    bool writeValue(const QString &text, bool isAscii = false);
    void readValue() {}

    // The adapter is powered on.
    bool isAvailable() const { return m_state == BleAdapterState::PoweredOn; }
    BleAdapterState state() const { return m_state; }

    // Ends every subscription. The link itself is left to the platform.
    void dispose(const QString &deviceId);

    // The connection that is up, as a number that no later connection repeats;
    // 0 while none is.
    quint64 currentLink() const { return m_upLink; }
    const QString &connectedPeripheral() const { return m_peripheral; }
    const QList<BleService> &services() const { return m_services; }

private:
    void onConnectionState(const QString &deviceId, const QString &peripheral, quint64 attempt,
                           const QString &address, bool connected);
    void endLink();
    void dropFailedLink();
    const BleService *commandService() const;

    BleCentral &m_central;
    ScanCallback m_onScanResult;
    ConnectionCallback m_onConnectionChange;
    ScanLookup m_lookup;
    BleAdapterState m_state = BleAdapterState::Unknown;

    QMetaObject::Connection m_adapterSubscription;
    QMetaObject::Connection m_discoverySubscription;
    QMetaObject::Connection m_connectionSubscription;
    QMetaObject::Connection m_notificationSubscription;
    QMetaObject::Connection m_writeFailureSubscription;
    QMetaObject::Connection m_writeConfirmSubscription;
    // Writes of the link that is up not confirmed since its last confirmed one.
    int m_failedWrites = 0;

    QString m_peripheral;
    // A failed write has asked the central to drop the link that is up.
    bool m_dropping = false;
    QList<BleService> m_services;
    // Counts connect and disconnect calls: a service discovery that finishes
    // after another one belongs to an attempt that is over.
    quint64 m_attempt = 0;
    quint64 m_links = 0;
    quint64 m_upLink = 0;
    // Expires with the provider, for discoveries that finish after it.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace brenlow
