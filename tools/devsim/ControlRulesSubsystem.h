#pragma once

#include "Subsystem.h"

#include <QByteArray>

namespace brenlow::devsim {

// The control rule stored in the device. WRITE_SENSORS_CONDITIONS (0x66) and
// WRITE_OUTPUTS (0x67) store their rows and echo their payload (length byte and
// rows); READ_SENSORS_CONDITIONS (0x63), READ_OUTPUTS (0x64) and
// READ_CONTROL_TIME (0x65) read the rule back. The conditions and outputs
// replies carry a length byte first (the whole frame's length in bytes), then
// the rows; the time reply has six bytes: start hour and minute, one unused,
// stop hour and minute, one unused. START_CONTROL (0x6A) runs the rule (main
// mode 02) and STOP_CONTROL (0x6B) stops it (00); each answers with its own
// opcode. At start the rule has no rows.
class ControlRulesSubsystem final : public Subsystem {
public:
    static constexpr quint8 kConditionsOpcode = 0x63;
    static constexpr quint8 kOutputsOpcode = 0x64;
    static constexpr quint8 kTimeOpcode = 0x65;
    static constexpr quint8 kTimeSavedOpcode = 0x6d;
    static constexpr quint8 kModeIdle = 0x00;
    static constexpr quint8 kModeControl = 0x02;
    // Header, opcode, length byte and checksum around the rows.
    static constexpr int kFrameOverhead = 5;

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    // The rows as the device stores them (the encoding of the if and then rows).
    void setConditions(QByteArray rows) { m_conditions = std::move(rows); }
    void setOutputs(QByteArray rows) { m_outputs = std::move(rows); }
    void setTime(quint8 startH, quint8 startM, quint8 stopH, quint8 stopM);
    const QByteArray &conditions() const { return m_conditions; }
    const QByteArray &outputs() const { return m_outputs; }
    const QByteArray &time() const { return m_time; }

    // A length-framed payload: the length byte, then the rows.
    static QByteArray lengthFramed(const QByteArray &rows);

    // Fault switch: the next n echoes of 0x66 / 0x67 differ from what was sent
    // (the last byte inverted; the length byte stays, so the host still cuts
    // the frame).
    void alterNextEchoes(int n) { m_alterEchoes = n; }
    int echoesToAlter() const { return m_alterEchoes; }
    // The rule's time reply, six bytes (see above).
    static constexpr int kTimeBytes = 6;

private:
    QByteArray echo(QByteArrayView payload);

    int m_alterEchoes = 0;
    QByteArray m_conditions;
    QByteArray m_outputs;
    QByteArray m_time = QByteArray::fromHex("080000111e00"); // 08:00 to 17:30
};

} // namespace brenlow::devsim
