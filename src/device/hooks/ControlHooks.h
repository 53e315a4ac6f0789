#pragma once

#include "core/Registry.h"

#include <QString>

namespace brenlow {

struct UnitConversion;

// What the device layer asks of the control mode: where the echoes and the
// read-back of the control rules go, its notes, and the rule bounds that a unit
// change converts. The control mode installs it when the application is built.
class ControlHooks {
public:
    virtual ~ControlHooks() = default;
    static ControlHooks *find() { return Registry::find<ControlHooks>(); }
    static ControlHooks &to() { return Registry::get<ControlHooks>(); }

    virtual void showMsg(const QString &title, const QString &text) = 0;
    // The time rule as sent, to compare with its echo (0x6d).
    virtual QString timeEcho() const = 0;
    // Echoes of the if-conditions (0x66) and then-rows (0x67).
    virtual void takeConditionsEcho(const QString &payload) = 0;
    virtual void takeOutputsEcho(const QString &payload) = 0;
    // Rules read back from the device (0x63, 0x64, 0x65).
    virtual void readBackConditions(const QString &payload) = 0;
    virtual void readBackOutputs(const QString &payload) = 0;
    virtual void readBackTimer(const QString &payload) = 0;
    // A Bluetooth device that keeps silent may be running a Python program.
    virtual void showPythonConnectMsg() = 0;
    // A changed temperature or distance unit: the rule bounds follow.
    virtual void convertUnits(const UnitConversion &conversion) = 0;
    // The link went: a rule upload waiting for an echo ends.
    virtual void linkLost() = 0;
};

} // namespace brenlow
