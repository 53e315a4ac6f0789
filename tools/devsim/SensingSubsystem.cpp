/*
 * Answers the two sensor queries from the device state: which sensors there are, and what they
 * read now. Both payload builders are static and depend only on their arguments; handle() picks
 * the time, which is 0 for a steady device so that its readings stand still.
 */
#include "SensingSubsystem.h"

#include "SensorSignals.h"
#include "protocol/SenderParser.h"

namespace brenlow::devsim {

std::vector<quint8> SensingSubsystem::opcodes() const
{
    return {Command::GET_ALL_SENSORS_ID, Command::GET_ALL_SENSORS_VALUES};
}

void SensingSubsystem::handle(quint8 opcode, QByteArrayView, DeviceContext &device)
{
    // The other branch serves GET_ALL_SENSORS_VALUES, the one other opcode registered above.
    if (opcode == Command::GET_ALL_SENSORS_ID)
        device.reply(kIdsReplyOpcode, idsPayload(device.state()));
    else
        device.reply(kValuesReplyOpcode, valuesPayload(device.state(), device.state().steady ? 0 : device.nowMs()));
}

QByteArray SensingSubsystem::idsPayload(const DeviceState &state)
{
    QByteArray p(DeviceState::kMaxSensors, '\0');
    for (std::size_t i = 0; i < state.sensorIds.size() && i < std::size_t(DeviceState::kMaxSensors); ++i)
        p[qsizetype(i)] = char(state.sensorIds[i]);
    return p;
}

QByteArray SensingSubsystem::valuesPayload(const DeviceState &state, qint64 nowMs)
{
    QByteArray values;
    for (std::size_t i = 0; i < state.sensorIds.size(); ++i) {
        const quint8 id = state.sensorIds[i];
        const auto pinned = state.pinnedRaw.find(id);
        values += pinned != state.pinnedRaw.end() ? pinned->second : SensorSignals::reading(id, int(i), nowMs);
    }
    // The length byte counts the whole frame: header (2), opcode, itself, values, checksum.
    const int length = 2 + 1 + 1 + int(values.size()) + 1;
    // With three 2-byte readings the length byte is 2 + 1 + 1 + 6 + 1 = 11, although this payload
    // holds 7 bytes.
    return QByteArray(1, char(quint8(length))) + values;
}

} // namespace brenlow::devsim
