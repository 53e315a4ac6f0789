#include "ControlRulesSubsystem.h"

#include "protocol/SenderParser.h"

#include <QLoggingCategory>

namespace brenlow::devsim {

Q_LOGGING_CATEGORY(lcRules, "brenlow.devsim.rules")

std::vector<quint8> ControlRulesSubsystem::opcodes() const
{
    return {Command::READ_SENSORS_CONDITIONS, Command::READ_OUTPUTS, Command::READ_CONTROL_TIME};
}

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
    for (quint8 b : {startH, startM, quint8(0), stopH, stopM, quint8(0)})
        m_time.append(char(b));
}

void ControlRulesSubsystem::handle(quint8 opcode, QByteArrayView, DeviceContext &device)
{
    switch (opcode) {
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
