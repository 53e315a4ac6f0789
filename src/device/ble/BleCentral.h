#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace brenlow {

// The adapter as the central reports it.
enum class BleAdapterState { Unknown, Unavailable, PoweredOff, PoweredOn };

// One advertisement seen while discovering. Manufacturer entries keep the order
// of the advertisement; an empty name means the peripheral sent none.
struct BleAdvertisement {
    QString address;
    QString name;
    int rssi = 0;
    QList<QByteArray> manufacturerData;
};

// One GATT service of a connected peripheral with its characteristics' UUIDs,
// as lower-case UUID text without braces.
struct BleService {
    QString uuid;
    QStringList characteristics;
};

// The platform's Bluetooth Low Energy central, narrowed to what the link uses:
// the adapter state, discovery, one connection at a time, GATT discovery, writes
// with response and notifications. Peripherals are named by their address text.
//
// Every event arrives on the UI thread through the signals below, one at a time
// and never from inside the call that caused it. Created only by the code that
// owns the links (the composition root, or a test with its fake).
class BleCentral : public QObject {
    Q_OBJECT
public:
    using ServicesCallback = std::function<void(std::optional<QList<BleService>>)>;

    using QObject::QObject;
    ~BleCentral() override = default;

    virtual BleAdapterState adapterState() const = 0;

    // Errors of starting or stopping are logged by the central, not returned.
    virtual void startDiscovery() = 0;
    virtual void stopDiscovery() = 0;

    // The outcome comes as connectionStateChanged for that address.
    virtual void connectPeripheral(const QString &address) = 0;
    virtual void disconnectPeripheral(const QString &address) = 0;

    // Discovers the services of a connected peripheral with their
    // characteristics; done gets them, or nothing when discovery failed.
    virtual void discoverServices(const QString &address, ServicesCallback done) = 0;

    // Starts a write with response; false when it cannot be started (not
    // connected, unknown service or characteristic). The peripheral's answer
    // comes as writeConfirmed, or writeFailed when it does not confirm.
    virtual bool write(const QString &address, const QString &service, const QString &characteristic,
                       const QByteArray &bytes) = 0;
    // Switches notifications on, without waiting for the confirmation.
    virtual bool enableNotifications(const QString &address, const QString &service,
                                     const QString &characteristic) = 0;

signals:
    void adapterStateChanged(brenlow::BleAdapterState state);
    void discovered(const brenlow::BleAdvertisement &advertisement);
    void connectionStateChanged(const QString &address, bool connected);
    void notified(const QString &address, const QString &characteristic, const QByteArray &value);
    // A write to that peripheral was confirmed.
    void writeConfirmed(const QString &address);
    // A write to that peripheral was not confirmed (its command is lost).
    void writeFailed(const QString &address);
};

} // namespace brenlow
