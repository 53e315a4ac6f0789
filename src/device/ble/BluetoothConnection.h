#pragma once

#include "BleCentral.h"
#include "LowEnergyProvider.h"

#include "device/DeviceLink.h"

#include <memory>

namespace brenlow {

class BleCentral;

// The application's Bluetooth link: one provider over the central it is given,
// created by init() (or by the first operation that needs it) and kept for the
// whole run. It puts itself in DeviceLinks::ble, so the send path reaches it
// while the connection type is "BLE". Without a central (no Bluetooth on this
// machine) every operation does nothing and isAvailable() is false.
class BluetoothConnection final : public DeviceLink {
public:
    explicit BluetoothConnection(BleCentral *central);
    // Owns the central (the application's platform central).
    explicit BluetoothConnection(std::unique_ptr<BleCentral> central);
    ~BluetoothConnection() override;
    BluetoothConnection(const BluetoothConnection &) = delete;
    BluetoothConnection &operator=(const BluetoothConnection &) = delete;

    // The registered instance.
    static BluetoothConnection &to();

    void init();
    // Null without a central.
    LowEnergyProvider *provider();

    // Start and stop discovery without waiting for the central, and tell
    // BluetoothController whether a scan runs.
    void startScan();
    void stopScan();
    void connect(const QString &deviceId);
    // Ends the provider's connection; when deviceId is the connected device,
    // also its state in the application (receive buffer, coding flags,
    // connection fields, downloaded frames, placeholder sensors).
    void disconnect(const QString &deviceId);
    bool setNotifiable();
    bool writeValue(const QString &text, bool isAscii = false) override;
    void readValue();
    // The adapter is powered on.
    bool isAvailable();
    void dispose();

    // The connection that is up (0: none), and whether that one still is.
    quint64 currentLink();
    bool isLinkUp(quint64 link) { return link != 0 && currentLink() == link; }

    // What the application holds of a connected device, left when it goes away.
    static void leaveConnectedDevice();

private:
    std::unique_ptr<BleCentral> m_ownedCentral;
    BleCentral *m_central;
    std::unique_ptr<LowEnergyProvider> m_provider;
};

} // namespace brenlow
