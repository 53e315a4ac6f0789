/*
 * Builds device replies as hex text for the tests. StatusFields parses its hex strings into a
 * simulator state, lets the simulator encode that state, and sends the result through replyFrame,
 * which the sensor-id reply shares.
 */
#include "Replies.h"

#include "StatusSubsystem.h"

#include "protocol/SenderParser.h"

#include <stdexcept>

namespace brenlow::test {

namespace {

// Throws on text that does not parse as hex, the empty string included, so a mistyped field cannot
// pass as 0.
uint hexField(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        throw std::invalid_argument("status field is not hex: " + text.toStdString());
    return value;
}

// Keeps the low eight bits and pads to two digits: 7 gives "07", 0x1a3 gives "a3".
QString hexByte(int value) { return QString::number(value & 0xff, 16).rightJustified(2, QLatin1Char('0')); }

} // namespace

QString replyFrame(quint8 opcode, const QString &payload)
{
    return *SenderParser::withChecksum(QStringLiteral("2e69") + hexByte(opcode) + payload);
}

QString sensorIdsReply(const QList<int> &ids)
{
    QString payload;
    // The length is fixed: ids beyond kMaxSensors are dropped, and {5, 18} gives "0512" followed
    // by zeros.
    for (int i = 0; i < devsim::DeviceState::kMaxSensors; ++i)
        payload += hexByte(i < ids.size() ? ids[i] : 0);
    return replyFrame(0x82, payload);
}

devsim::DeviceState StatusFields::state() const
{
    devsim::DeviceState s;
    s.eventCode = quint8(hexField(eventCode));
    s.deviceType = quint8(hexField(devTypeCode));
    s.firmware = quint16(hexField(firmware));
    s.mainMode = quint8(hexField(mainMode));
    s.experimentsCount = quint8(hexField(experimentsCount));
    s.sensorsMask = hexField(sensorsMask);
    s.rateCode = quint8(hexField(rateCode));
    s.samplesCode = quint8(hexField(samplesCode));
    // Joined as text, not parsed as numbers, which keeps leading zeros: the defaults give
    // "23070001".
    s.serialDigits = snPart1 + snPart2 + snPart3;
    s.uploadAck = quint8(hexField(uploadAck));
    s.animationSlot = quint8(hexField(animationSlot));
    s.settings1 = quint8(hexField(settingsByte1));
    s.settings2 = quint8(hexField(settingsByte2));
    return s;
}

QString StatusFields::payload() const
{
    return QString::fromLatin1(devsim::StatusSubsystem::payload(state()).toHex());
}

QString StatusFields::frame() const { return replyFrame(devsim::StatusSubsystem::kReplyOpcode, payload()); }

} // namespace brenlow::test
