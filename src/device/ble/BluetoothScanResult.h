#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace brenlow {

// One device seen while scanning. deviceId is the id the whole application
// uses for the device (DeviceController::deviceId); peripheral is what connect
// and disconnect act on. Both are the peripheral's address text.
struct BluetoothScanResult {
    QString name;
    QString deviceId;
    // The data of the first manufacturer-specific entry of the advertisement.
    std::optional<QByteArray> manufacturerData;
    QString peripheral;
    int rssi = 0;

    friend bool operator==(const BluetoothScanResult &, const BluetoothScanResult &) = default;
    QString toString() const;
};

// The exclusive or of the five fields' hashes.
size_t qHash(const BluetoothScanResult &result, size_t seed = 0) noexcept;

// The two connection changes a provider reports, told by their texts.
enum class BluetoothConnectionState { Connected, Disconnected };
QString toString(BluetoothConnectionState state);

} // namespace brenlow
