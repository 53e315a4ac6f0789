#pragma once

#include <QObject>

namespace brenlow {

// The device-shell actions of the coding page's header that other subsystems use.
class CodingViewHeader {
public:
    // Enter ("0D") to the device shell, without a response timer.
    static bool sendEnter();
    // Leaves Python mode over an acknowledged link (firmware above 1.05, Bluetooth).
    static void stopPythonMode_v2();
    // Leaves Python mode with fixed waits (USB, or firmware up to 1.05).
    static void stopPythonMode();
};

} // namespace brenlow
