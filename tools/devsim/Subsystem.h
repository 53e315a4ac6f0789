#pragma once

#include "DeviceState.h"

#include <QByteArrayView>
#include <QDateTime>

#include <vector>

namespace brenlow::devsim {

// What a subsystem may use of the device while it handles a command.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    virtual DeviceState &state() = 0;
    // Simulator time in milliseconds, and the wall-clock time in UTC.
    virtual qint64 nowMs() const = 0;
    virtual QDateTime nowUtc() const = 0;
    // Sends the reply frame "2e69" + opcode + payload + checksum, subject to the
    // active fault switches.
    virtual void reply(quint8 opcode, QByteArrayView payload) = 0;
};

// One part of the device (status, sensing, settings, and later recording,
// control rules, animations, melodies, the shell): the commands it answers and
// how. The simulator routes each verified host frame to the subsystem that
// claims its opcode.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual std::vector<quint8> opcodes() const = 0;
    // payload: the frame without header, opcode and checksum.
    virtual void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) = 0;
    // A factory reset (0x98) arrived, before the subsystem that answers it runs:
    // forget what a reset forgets.
    virtual void factoryReset() {}
};

// The bytes of a reply frame: 0x2e 0x69, opcode, payload, checksum.
QByteArray replyFrame(quint8 opcode, QByteArrayView payload);

} // namespace brenlow::devsim
