#pragma once

#include "Subsystem.h"

namespace brenlow::devsim {

// The sensors: GET_ALL_SENSORS_ID (0xAA) answered by the sensor-id reply 0x82,
// GET_ALL_SENSORS_VALUES (0x55) by the live-value reply 0x81.
class SensingSubsystem final : public Subsystem {
public:
    static constexpr quint8 kIdsReplyOpcode = 0x82;
    static constexpr quint8 kValuesReplyOpcode = 0x81;

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    // 17 bytes: the sensor ids in the device's order, then zeros.
    static QByteArray idsPayload(const DeviceState &state);
    // The length byte (whole frame), then one reading per sensor in the device's
    // order: the pinned raw reading when there is one, else the synthetic signal.
    static QByteArray valuesPayload(const DeviceState &state, qint64 nowMs);
};

} // namespace brenlow::devsim
