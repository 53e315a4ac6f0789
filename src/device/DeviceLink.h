#pragma once

#include <QString>

namespace brenlow {

// The connection types that DeviceController::connectionType() holds.
namespace ConnectionType {
inline constexpr QLatin1String kUsb("USB");
inline constexpr QLatin1String kBle("BLE");
} // namespace ConnectionType

// One link to the device (USB serial or Bluetooth). Writes are started, not
// waited for: a link reports a failure through its own log and state.
class DeviceLink {
public:
    virtual ~DeviceLink() = default;
    // text: hex text, or with isAscii plain text sent as its UTF-8 bytes
    // (Helpers::characterBytes). False when the link refused it (not
    // connected, bad text).
    virtual bool writeValue(const QString &text, bool isAscii) = 0;
};

// The two links of the application; the transports put themselves here.
struct DeviceLinks {
    DeviceLink *usb = nullptr;
    DeviceLink *ble = nullptr;
};

} // namespace brenlow
