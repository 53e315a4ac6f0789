#pragma once

// The application core that the unit tests run against: virtual time, the
// English texts, every controller of the protocol, device and mode libraries in
// start order, the reply parser and the two links, all in the active registry.

#include "DeviceCore.h"

namespace brenlow::test {

// Registers the core into the active (fresh) registry; returns its scheduler.
// ble null: the Bluetooth link over central (none: a link without Bluetooth).
ManualScheduler &registerCore(DeviceLink *usb, DeviceLink *ble,
                              const QDateTime &startUtc = QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC),
                              BleCentral *central = nullptr);

} // namespace brenlow::test
