#include "DeviceSettingsBytes.h"

namespace brenlow {

namespace {

// A code's binary digits, exactly `width` of them: anything else counts as 0
// so that a malformed code never shifts into the neighbouring field.
QString field(const QString &code, int width)
{
    if (code.size() != width)
        return QString(width, QLatin1Char('0'));
    for (QChar c : code)
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            return QString(width, QLatin1Char('0'));
    return code;
}

int fromBinary(const QString &digits) { return digits.toInt(nullptr, 2); }

QString hexByte(int value) { return QStringLiteral("%1").arg(value & 0xff, 2, 16, QLatin1Char('0')); }

} // namespace

int deviceSettingsByte1(const DeviceSettingsValues &v)
{
    const QString bits = QStringLiteral("0") + field(v.autoDim, 2) + field(v.autoOff, 2)
                         + (v.distanceIsCm ? u'0' : u'1') + (v.temperatureUnitIsC ? u'0' : u'1')
                         + (v.speaker ? u'1' : u'0');
    return fromBinary(bits);
}

int deviceSettingsByte2(const DeviceSettingsValues &v)
{
    const QString bits = QStringLiteral("0") + field(v.barDisplayRate, 2) + field(v.displayBrightness, 2)
                         + field(v.speakerVolume, 3);
    return fromBinary(bits);
}

QString deviceSettingsCommand(const DeviceSettingsValues &values)
{
    const int b1 = deviceSettingsByte1(values);
    const int b2 = deviceSettingsByte2(values);
    // Two's complement of the byte sum of header, opcode and payload.
    const int sum = 0x47 + 0x14 + 0xdd + b1 + b2;
    return QStringLiteral("4714dd") + hexByte(b1) + hexByte(b2) + hexByte(-sum);
}

} // namespace brenlow
