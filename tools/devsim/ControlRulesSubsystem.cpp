/*
 * Keeps one control rule as raw bytes and answers the host's requests to write, read, start and
 * stop it. Written rows are stored without their length byte, and the byte is worked out afresh
 * when they are read back. Starting and stopping only change the main mode in the shared device
 * state. The rows are not interpreted here.
 */
#include "ControlRulesSubsystem.h"

#include "protocol/SenderParser.h"

#include <QLoggingCategory>

namespace brenlow::devsim {

Q_LOGGING_CATEGORY(lcRules, "brenlow.devsim.rules")

std::vector<quint8> ControlRulesSubsystem::opcodes() const
{
    return {Command::READ_SENSORS_CONDITIONS, Command::READ_OUTPUTS,  Command::READ_CONTROL_TIME,
            Command::WRITE_SENSORS_CONDITIONS, Command::WRITE_OUTPUTS, Command::START_CONTROL,
            Command::STOP_CONTROL};
}

// The length byte counts the whole frame, not just the rows: 20 bytes of rows give 25, and no rows
// give 5. At most 250 bytes are kept, which gives the largest value, 255.
QByteArray ControlRulesSubsystem::lengthFramed(const QByteArray &rows)
{
    // The length byte cannot count past 255: longer rows are cut.
    const QByteArray kept = rows.left(255 - kFrameOverhead);
    if (kept.size() != rows.size())
        qCWarning(lcRules) << "rows cut to" << kept.size() << "bytes";
    return char(kept.size() + kFrameOverhead) + kept;
}

void ControlRulesSubsystem::setTime(quint8 startH, quint8 startM, quint8 stopH, quint8 stopM)
{
    m_time = QByteArray();
    // 08:00 to 17:30 becomes 08 00 00 11 1e 00; the zeros after each pair are the unused bytes.
    for (quint8 b : {startH, startM, quint8(0), stopH, stopM, quint8(0)})
        m_time.append(char(b));
}

QByteArray ControlRulesSubsystem::echo(QByteArrayView payload)
{
    QByteArray bytes = payload.toByteArray();
    // A payload of one byte or none has no row byte to alter; it is echoed unchanged and does not
    // use up a count.
    if (m_alterEchoes > 0 && bytes.size() > 1) {
        --m_alterEchoes;
        // Inverting every bit gives a different value whatever the byte was, for example 1e
        // becomes e1.
        bytes[bytes.size() - 1] = char(~quint8(bytes.back()));
    }
    return bytes;
}

void ControlRulesSubsystem::handle(quint8 opcode, QByteArrayView payload, DeviceContext &device)
{
    switch (opcode) {
    case Command::WRITE_SENSORS_CONDITIONS:
        // The payload is the length byte, then the rows.
        m_conditions = payload.isEmpty() ? QByteArray() : payload.sliced(1).toByteArray();
        // The rows were stored from the payload itself, so an altered echo misreports them while
        // the stored rule stays as sent.
        device.reply(Command::WRITE_SENSORS_CONDITIONS, echo(payload));
        break;
    case Command::WRITE_OUTPUTS:
        m_outputs = payload.isEmpty() ? QByteArray() : payload.sliced(1).toByteArray();
        device.reply(Command::WRITE_OUTPUTS, echo(payload));
        break;
    case Command::START_CONTROL:
        device.state().mainMode = kModeControl;
        device.reply(Command::START_CONTROL, {});
        break;
    case Command::STOP_CONTROL:
        device.state().mainMode = kModeIdle;
        device.reply(Command::STOP_CONTROL, {});
        break;
    case Command::READ_SENSORS_CONDITIONS:
        device.reply(kConditionsOpcode, lengthFramed(m_conditions));
        break;
    case Command::READ_OUTPUTS:
        device.reply(kOutputsOpcode, lengthFramed(m_outputs));
        break;
    case Command::READ_CONTROL_TIME:
        device.reply(kTimeOpcode, m_time);
        break;
    default:
        break;
    }
}

} // namespace brenlow::devsim
