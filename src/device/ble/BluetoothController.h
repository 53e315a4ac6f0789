#pragma once

#include "BluetoothScanResult.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace brenlow {

class BleCentral;

// The devices found by Bluetooth scans and the state of the Bluetooth
// connection: it turns the provider's connection changes into the state of the
// application and runs the handshake that makes a connected device ready.
// Registered first at start-up and alive for the whole run.
class BluetoothController : public QObject {
    Q_OBJECT
public:
    // The device families, tested in this order on the advertised name.
    static inline const QStringList kFamilyPrefixes{QStringLiteral("Velmora"), QStringLiteral("Talvane"),
                                                    QStringLiteral("Fennick")};
    // Handshake timing: the pause after notifications are on, the sensor poll,
    // and how long the poll waits for the sensors before it drops the link and
    // shows the hint to restart the device.
    static constexpr int kSettleMs = 2000;
    static constexpr int kSensorPollMs = 800;
    static constexpr int kNoAnswerMs = 1000;

    explicit BluetoothController(QObject *parent = nullptr);
    ~BluetoothController() override;

    static BluetoothController &to();

    const QList<BluetoothScanResult> &scanResults() const { return m_scanResults; }
    bool isScanning() const { return m_isScanning; }
    bool isBluetoothAvailable() const { return m_isBluetoothAvailable; }

    // Start-up: marks Bluetooth available and creates the link's provider. The
    // adapter itself is asked only when the user wants to connect.
    void init();
    void onInit();
    void checkBluetoothAvailability();
    // Tear-down: the provider ends its subscriptions.
    void dispose();

    void setScanningActiveState(bool scanning);

    // The provider's scan callback.
    static void onScanResult(const BluetoothScanResult &result);
    // Keeps results of the device families, one entry per device id in the
    // order first seen; a device seen again is updated in place.
    void updateScanResults(const BluetoothScanResult &result);
    // Keeps only the entry named like the connected device, or nothing.
    void resetScanResult();
    // Keeps only the connected device's entry.
    void resetScanResultExceptConnected();
    // The first entry with that id.
    std::optional<BluetoothScanResult> findScanResult(const QString &deviceId) const;

    // The provider's connection callback: "connected" runs the handshake,
    // "disconnected" clears the connection.
    static void onConnectionChange(const QString &deviceId, BluetoothConnectionState state);

    // Handshakes that have not ended yet.
    int runningHandshakes() const { return m_life->handshakes; }

signals:
    void changed();
    void scanResultsChanged();
    void isScanningChanged();
    void isBluetoothAvailableChanged();

private:
    QCoro::Task<> handshake(QString deviceId);
    void connectionLost(const QString &deviceId);
    // Step taken when the sensors did not come: failure text, new scan, link dropped.
    static void handshakeFailed(const QString &deviceId);

    QList<BluetoothScanResult> m_scanResults;
    bool m_isScanning = false;
    bool m_isBluetoothAvailable = false;

    // Shared with running handshakes: a handshake woken after the controller
    // has gone leaves at once.
    struct Life {
        bool alive = true;
        int handshakes = 0;
    };
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
};

// Registers BluetoothController and the Bluetooth link (over central, which may
// be null) in the active registry. The first controller of the start-up order.
// The central is borrowed (a test's fake), or owned by the link (the platform's).
void installBluetooth(BleCentral *central);
void installBluetooth(std::unique_ptr<BleCentral> central);

} // namespace brenlow
