/*
 * Answers a status request by packing the device state into one payload of fixed layout, which
 * another subsystem can also build from an altered copy of the state.
 */
#include "StatusSubsystem.h"

#include "core/Hex.h"
#include "protocol/SenderParser.h"

namespace brenlow::devsim {

std::vector<quint8> StatusSubsystem::opcodes() const
{
    return {Command::GET_STATUS};
}

void StatusSubsystem::handle(quint8, QByteArrayView, DeviceContext &device)
{
    device.reply(kReplyOpcode, payload(device.state()));
}

QByteArray StatusSubsystem::payload(const DeviceState &state)
{
    // The reply has two bytes for the mask, so only its low 16 bits are reported.
    const quint16 mask = quint16(state.effectiveSensorsMask());
    // The serial digits are stored as decimal text and travel one digit per nibble.
    const QByteArray serial = Hex::decode(state.serialDigits).value_or(QByteArray(4, '\0'));

    QByteArray p;
    p.reserve(kPayloadBytes);
    p.append(char(state.eventCode));
    p.append(char(state.deviceType));
    p.append(char(state.firmware >> 8)).append(char(state.firmware & 0xff));
    p.append(char(state.mainMode));
    p.append(char(state.experimentsCount));
    p.append(char(mask >> 8)).append(char(mask & 0xff));
    p.append(char(state.rateCode));
    p.append(char(state.samplesCode));
    p.append(QByteArray(8, '\0'));
    // Cut or padded to exactly four bytes, so the fields behind it keep their offsets whatever the
    // digits decode to; "23070001" gives 23 07 00 01.
    p.append(serial.left(4).leftJustified(4, '\0'));
    p.append(char(state.uploadAck));
    p.append(char(state.animationSlot));
    p.append(QByteArray(3, '\0'));
    p.append(char(state.settings1));
    p.append(char(state.settings2));
    return p;
}

} // namespace brenlow::devsim
