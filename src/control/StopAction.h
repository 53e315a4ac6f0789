#pragma once

#include <QString>

namespace brenlow::Helpers {

// The translation key of the question asked before the device's current work is
// stopped: recording, control rules running, or the Python shell in use; "" when
// the device is idle.
QString getStopText();
// The stop button of the stop-first notice: closes the notice, then stops what
// the device is doing (the recording, the control rules, or the Python shell).
void stopAction();

} // namespace brenlow::Helpers
