#pragma once

#include "BleCentral.h"

#include <QBluetoothDeviceInfo>
#include <QHash>
#include <QPointer>

#include <memory>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;
class QLowEnergyController;
class QLowEnergyService;

namespace brenlow {

// BleCentral on Qt Bluetooth: the local adapter, low-energy discovery that runs
// until stopped, and one QLowEnergyController for the one connection. Created
// only by the composition root. On a machine without an adapter every
// operation returns at once: the adapter reads as unavailable, discovery fails
// into the log and connections report "disconnected".
class QtBleCentral final : public BleCentral {
    Q_OBJECT
public:
    explicit QtBleCentral(QObject *parent = nullptr);
    ~QtBleCentral() override;

    BleAdapterState adapterState() const override;
    void startDiscovery() override;
    void stopDiscovery() override;
    void connectPeripheral(const QString &address) override;
    void disconnectPeripheral(const QString &address) override;
    void discoverServices(const QString &address, ServicesCallback done) override;
    bool write(const QString &address, const QString &service, const QString &characteristic,
               const QByteArray &bytes) override;
    bool enableNotifications(const QString &address, const QString &service,
                             const QString &characteristic) override;

private:
    void report(const QBluetoothDeviceInfo &info);
    void dropController();
    QLowEnergyService *service(const QString &address, const QString &uuid) const;
    // Tells a connection state on a later turn of the event loop.
    void reportStateLater(const QString &address, bool connected);

    std::unique_ptr<QBluetoothLocalDevice> m_adapter;
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
    QHash<QString, QBluetoothDeviceInfo> m_seen;
    QPointer<QLowEnergyController> m_controller;
    QString m_address;
    QList<QLowEnergyService *> m_services;
};

} // namespace brenlow
