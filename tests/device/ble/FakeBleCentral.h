#pragma once

// A Bluetooth central for tests: advertised peripherals with names and signal
// strengths, and one peripheral that is the simulated device. Writes to the
// device's write characteristic reach the device simulator; its replies (fault
// switches included) come back as notifications. Every event is delivered on a
// later turn of the scheduler, as a platform central delivers them.

#include "DeviceSimulator.h"

#include "core/Scheduler.h"
#include "device/ble/BleCentral.h"

#include <QSet>
#include <QStringList>

#include <memory>

namespace brenlow::test {

class FakeBleCentral final : public BleCentral {
    Q_OBJECT
public:
    // The simulated device answers at this address; sim() is its model, made
    // on first use on the registry's scheduler (which the central uses too).
    // The central must go before that scheduler.
    explicit FakeBleCentral(QString deviceAddress = QStringLiteral("C4:4F:33:12:AB:01"));
    ~FakeBleCentral() override;

    devsim::DeviceSimulator &sim();
    const QString &deviceAddress() const { return m_deviceAddress; }

    // The device's services as discovery gives them: by default two others,
    // then the command link with its write and notify characteristics.
    QList<BleService> services;
    // Adapter state; changing it tells the listeners.
    void setAdapterState(BleAdapterState state);

    // An advertisement; reported only while discovering.
    void advertise(const BleAdvertisement &advertisement);
    bool isDiscovering() const { return m_discovering; }
    int discoveryStarts() const { return m_discoveryStarts; }

    // The next connect to any peripheral reports "disconnected" instead.
    bool failNextConnect = false;
    // The peripheral stops confirming writes while the link stays: each write
    // starts, reaches nothing, and is told as failed on a later turn.
    bool failWrites = false;
    // So do only the next this many writes (a link that loses a few).
    int failNextWrites = 0;
    // The peripheral drops the link (a "disconnected" event now).
    void dropLink(const QString &address);
    // A notification from any peripheral or characteristic.
    void notifyFrom(const QString &address, const QString &characteristic, const QByteArray &value);

    // What reached the device: each write's bytes as hex text, and when.
    struct Write {
        qint64 at;
        QString hex;
    };
    const QList<Write> &writes() const { return m_writes; }
    QStringList writtenHex() const;
    QList<qint64> writeTimes(const QString &hex) const;
    void clearWrites() { m_writes.clear(); }
    // Listeners of the connection-state events.
    int connectionListeners() const;
    int notificationEnables() const { return m_notificationEnables; }
    int disconnectRequests() const { return m_disconnectRequests; }
    bool isConnected(const QString &address) const { return m_connected.contains(address); }

    BleAdapterState adapterState() const override { return m_adapter; }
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
    bool offers(const QString &service, const QString &characteristic) const;
    void later(std::function<void()> fn);

    Scheduler &clock() const;
    QString m_deviceAddress;
    std::unique_ptr<devsim::DeviceSimulator> m_sim;
    BleAdapterState m_adapter = BleAdapterState::PoweredOn;
    bool m_discovering = false;
    int m_discoveryStarts = 0;
    int m_notificationEnables = 0;
    int m_disconnectRequests = 0;
    QSet<QString> m_connected;
    QList<Write> m_writes;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace brenlow::test
