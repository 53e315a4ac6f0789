#pragma once

// The application's start without any mode, for the device layer's tests:
// virtual time, the English texts, the device store, the settings, the reply
// parser and the two links, registered by the same start as the application's.

#include "core/ManualScheduler.h"

#include <QDateTime>

namespace brenlow {
class BleCentral;
class DeviceLink;
}

namespace brenlow::test {

// Loads the string table from the source tree once per process.
bool loadStringTable();

// Registers the core without the modes into the active (fresh) registry;
// returns its scheduler. ble null: the Bluetooth link over central (none: a
// link without Bluetooth).
ManualScheduler &registerDeviceCore(DeviceLink *usb, DeviceLink *ble,
                                    const QDateTime &startUtc = QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC),
                                    BleCentral *central = nullptr);

} // namespace brenlow::test
