/*
 * Cuts a status payload into fields at fixed character offsets, after one pass has shown that its
 * first 58 characters are hex, so a reply yields either a full status or none.
 */
#include "DeviceStatus.h"

namespace brenlow {

namespace {

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

std::optional<DeviceStatus> DeviceStatus::fromPayload(QStringView payload)
{
    if (payload.size() < payloadLength)
        return std::nullopt;
    for (qsizetype i = 0; i < payloadLength; ++i)
        if (!isHex(payload[i]))
            return std::nullopt;
    // Both bounds are inclusive: cut(4, 7) takes the four characters at 4, 5, 6 and 7.
    auto cut = [payload](qsizetype first, qsizetype last) { return payload.mid(first, last - first + 1).toString(); };
    DeviceStatus s;
    s.eventCode = cut(0, 1);
    s.devTypeCode = cut(2, 3);
    s.firmwareVersion = cut(4, 7);
    s.mainMode = cut(8, 9);
    // Two hex digits, so 0 to 255: "1f" gives 31. Both were checked above, so the conversion needs
    // no error flag.
    s.experimentsCount = payload.mid(10, 2).toInt(nullptr, 16);
    s.sensorsMask = cut(12, 15);
    s.rateCode = cut(16, 17);
    s.samplesCode = cut(18, 19);
    s.snPart1 = cut(36, 37);
    s.snPart2 = cut(38, 39);
    s.snPart3 = cut(40, 43);
    s.uploadAck = cut(44, 45);
    s.animationSlot = cut(46, 47);
    s.settingsByte1 = cut(54, 55);
    s.settingsByte2 = cut(56, 57);
    return s;
}

QString DeviceStatus::serialNumber() const { return QStringLiteral("20") + snPart1 + snPart2 + snPart3; }

} // namespace brenlow
