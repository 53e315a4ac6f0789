#pragma once

#include "core/Registry.h"

#include <QString>

namespace brenlow {

class Counter;

// What the device layer asks of the coding mode: the shell's state and counter,
// its terminal, and what a lost reply or a lost connection means for the shell.
// The coding mode installs it when the application is built; a run without the
// coding mode has none.
class CodingHooks {
public:
    virtual ~CodingHooks() = default;
    static CodingHooks *find() { return Registry::find<CodingHooks>(); }
    static CodingHooks &to() { return Registry::get<CodingHooks>(); }

    virtual bool isPythonMode() const = 0;
    // Numbers the Bluetooth envelopes of shell writes and counts their acknowledgements.
    virtual Counter &codingCounter() = 0;
    // Text the device's shell printed, read as UTF-8.
    virtual void appendTerminalText(const QString &text) = 0;
    // An unanswered command in Python mode: one more Enter keystroke, or, after
    // those, stop the shell.
    virtual void sendEnter() = 0;
    virtual void stopPythonMode() = 0;
    // The Bluetooth connection went away: the shell is left.
    virtual void leaveShell() = 0;
    // The link went, over either transport: a program upload in progress ends
    // and its progress clears.
    virtual void linkLost() = 0;
    // A Bluetooth connection finished its handshake.
    virtual void clearTerminal() = 0;
};

} // namespace brenlow
