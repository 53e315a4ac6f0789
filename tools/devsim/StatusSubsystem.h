#pragma once

#include "Subsystem.h"

namespace brenlow::devsim {

// GET_STATUS (0x10) answered by the status reply 0x83, the device's report of
// itself. The settings subsystem answers its commands with the same reply.
class StatusSubsystem final : public Subsystem {
public:
    static constexpr quint8 kReplyOpcode = 0x83;
    static constexpr int kPayloadBytes = 29;

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    // The 29 payload bytes: event, device type, firmware (2), main mode, stored
    // experiments, sensor mask (2), rate code, samples code, 8 unused, serial number
    // digits 3-10 (4, one digit per nibble), upload acknowledgement, animation
    // slot, 3 unused, settings byte 1, settings byte 2.
    static QByteArray payload(const DeviceState &state);
};

} // namespace brenlow::devsim
