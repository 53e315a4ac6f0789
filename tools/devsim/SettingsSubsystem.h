#pragma once

#include "Subsystem.h"

namespace brenlow::devsim {

// The device's own settings: SET_DEVICE_SETTINGS (0xDD), SET_DATE_TIME (0xCC),
// SET_SN (0x9B) and RESET_FACTORY_DEFAULTS (0x98).
//
// 0xDD and 0xCC are answered by a status reply (the host waits for any frame);
// the settings bytes come back in every later status reply. 0x9B is answered by
// the reply 0x9b with the four serial-number bytes, and the new number shows in
// the next status. 0x98 restores the factory settings, clears the stored
// experiments and the animation memory, and is answered by status event 0x98.
class SettingsSubsystem final : public Subsystem {
public:
    static constexpr quint8 kSerialReplyOpcode = 0x9b;

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    // The clock of a SET_DATE_TIME payload: six bytes, each two decimal digits
    // (day, month, year - 2000, hour, minute, second); invalid for anything else.
    static QDateTime parseDateTime(QByteArrayView payload);
};

} // namespace brenlow::devsim
