/*
 * Converts the simulated device's fields to and from text, and derives the sensor mask in force.
 * set() matches the key, checks the whole value and only then assigns, so a refused call leaves
 * the state as it was. describe() prints the same keys, so a field added to one needs its twin in
 * the other. Without a mask from the recording set-up, the length of the sensor list decides it.
 */
#include "DeviceState.h"

#include <QStringList>

#include <algorithm>

namespace brenlow::devsim {

namespace {

// Pads but never cuts: 0x0106 with four digits gives "0106", while a value that needs more digits
// than asked comes out longer.
QString hex2(unsigned value, int digits = 2)
{
    return QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
}

// A number written with exactly `digits` hex digits.
std::optional<unsigned> parseHex(const QString &text, int digits)
{
    if (text.size() != digits)
        return std::nullopt;
    bool ok = false;
    const unsigned value = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

bool isDecimalDigits(const QString &text)
{
    // Only ASCII digits pass, where QChar::isDigit() would also take those of other scripts.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

} // namespace

quint32 DeviceState::effectiveSensorsMask() const
{
    // Tests whether a mask is present, not its value: a stored mask of 0 is returned as 0.
    if (sensorsMask)
        return *sensorsMask;
    // One low bit per listed sensor: 11 sensors give (1 << 11) - 1 = 0x07ff. The cap makes a list
    // of 17 give 0xffff, with no bit for the last one.
    const std::size_t n = std::min<std::size_t>(sensorIds.size(), 16);
    return quint32((1u << n) - 1u);
}

// Fields not assigned here keep their values, among them the serial number, sensor list, recording
// set-up and clock, so assigning a fresh DeviceState would not do the same.
void DeviceState::resetToFactory()
{
    settings1 = kFactorySettings1;
    settings2 = kFactorySettings2;
    experimentsCount = 0;
    mainMode = 0x00;
}

bool DeviceState::set(const QString &key, const QString &value, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    auto byteField = [&](quint8 &field) {
        const auto v = parseHex(value, 2);
        if (!v)
            return fail(QStringLiteral("%1 takes two hex digits").arg(key));
        field = quint8(*v);
        return true;
    };

    if (key == QLatin1String("event"))
        return byteField(eventCode);
    if (key == QLatin1String("type"))
        return byteField(deviceType);
    if (key == QLatin1String("mode"))
        return byteField(mainMode);
    if (key == QLatin1String("rate"))
        return byteField(rateCode);
    if (key == QLatin1String("samples"))
        return byteField(samplesCode);
    if (key == QLatin1String("ack"))
        return byteField(uploadAck);
    if (key == QLatin1String("slot"))
        return byteField(animationSlot);
    if (key == QLatin1String("firmware")) {
        const auto v = parseHex(value, 4);
        if (!v)
            return fail(QStringLiteral("firmware takes four digits, as 0106 for 1.06"));
        firmware = quint16(*v);
        return true;
    }
    // Decimal, unlike the byte fields: "10" is ten here but 0x10 for "rate".
    if (key == QLatin1String("experiments")) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return fail(QStringLiteral("experiments takes a number from 0 to 255"));
        experimentsCount = quint8(n);
        return true;
    }
    if (key == QLatin1String("mask")) {
        if (value == QLatin1String("all")) {
            sensorsMask.reset();
            return true;
        }
        // The length check lets at most one of the two widths match; "07ff" and "000007ff" store
        // the same mask.
        auto v = parseHex(value, 4);
        if (!v)
            v = parseHex(value, 8);
        if (!v)
            return fail(QStringLiteral("mask takes four or eight hex digits, or \"all\""));
        sensorsMask = quint32(*v);
        return true;
    }
    if (key == QLatin1String("settings")) {
        const auto v = parseHex(value, 4);
        if (!v)
            return fail(QStringLiteral("settings takes four hex digits: byte 1, then byte 2"));
        // "5109" parses to 0x5109, which gives 0x51 for byte 1 and 0x09 for byte 2.
        settings1 = quint8(*v >> 8);
        settings2 = quint8(*v & 0xff);
        return true;
    }
    if (key == QLatin1String("serial")) {
        QString digits = value;
        // Only a ten-digit value loses its "20": "2023070001" becomes "23070001", but the eight
        // digits "20230700" stay whole.
        if (digits.size() == 10 && digits.startsWith(QLatin1String("20")))
            digits = digits.mid(2);
        if (digits.size() != 8 || !isDecimalDigits(digits))
            return fail(QStringLiteral("serial takes 8 digits, or 10 beginning with 20"));
        serialDigits = digits;
        return true;
    }
    if (key == QLatin1String("sensors")) {
        const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.size() > kMaxSensors)
            return fail(QStringLiteral("sensors takes 1 to %1 comma-separated ids").arg(kMaxSensors));
        // Ids collect in a local list, so a bad one halfway leaves the old sensors in place. Order
        // is kept and duplicates are accepted.
        std::vector<quint8> ids;
        for (const QString &part : parts) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            if (!ok || id < 1 || id > 255)
                return fail(QStringLiteral("sensor ids are numbers from 1 to 255"));
            ids.push_back(quint8(id));
        }
        sensorIds = std::move(ids);
        return true;
    }
    return fail(QStringLiteral("unknown field \"%1\"").arg(key));
}

QString DeviceState::describe(qint64 nowMs) const
{
    QStringList ids;
    for (quint8 id : sensorIds)
        ids << QString::number(id);
    // A mask above 0xffff needs the eight-digit form: 0x10000 prints as "00010000", since set()
    // would refuse five digits.
    QStringList parts{
        QStringLiteral("event=") + hex2(eventCode),
        QStringLiteral("type=") + hex2(deviceType),
        QStringLiteral("firmware=") + hex2(firmware, 4),
        QStringLiteral("mode=") + hex2(mainMode),
        QStringLiteral("experiments=") + QString::number(experimentsCount),
        QStringLiteral("mask=") + (sensorsMask ? hex2(*sensorsMask, *sensorsMask > 0xffff ? 8 : 4) : QStringLiteral("all")),
        QStringLiteral("rate=") + hex2(rateCode),
        QStringLiteral("samples=") + hex2(samplesCode),
        QStringLiteral("serial=20") + serialDigits,
        QStringLiteral("settings=") + hex2(settings1) + hex2(settings2),
        QStringLiteral("ack=") + hex2(uploadAck),
        QStringLiteral("slot=") + hex2(animationSlot),
        QStringLiteral("sensors=") + ids.join(QLatin1Char(',')),
        QStringLiteral("clock=") + clockAt(nowMs).toString(Qt::ISODate),
    };
    return parts.join(QLatin1Char(' '));
}

} // namespace brenlow::devsim
