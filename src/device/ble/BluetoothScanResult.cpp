/*
 * Gives a scan result its log text and its hash, and a connection state its text.
 */
#include "BluetoothScanResult.h"

#include <QStringList>

namespace brenlow {

namespace {

// Absent data gives "null", empty data "[]". The cast to quint8 keeps bytes above 127 positive
// where char is signed: 0x01 0xFF gives "[1, 255]".
QString bytesText(const std::optional<QByteArray> &data)
{
    if (!data)
        return QStringLiteral("null");
    QStringList parts;
    for (char b : *data)
        parts << QString::number(quint8(b));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QString BluetoothScanResult::toString() const
{
    return QStringLiteral("EDScanResult(name: ") + name + QStringLiteral(", deviceId: ") + deviceId +
           QStringLiteral(", _peripheral: ") + peripheral + QStringLiteral(", _manufacturerData: ") +
           bytesText(manufacturerData) + QStringLiteral(", rssi: ") + QString::number(rssi) + QLatin1Char(')');
}

// Covers the same five fields as operator==, so equal results hash alike for a given seed. Absent
// manufacturer data adds the bare seed.
size_t qHash(const BluetoothScanResult &result, size_t seed) noexcept
{
    const size_t data = result.manufacturerData ? ::qHash(*result.manufacturerData, seed) : seed;
    return ::qHash(result.name, seed) ^ ::qHash(result.deviceId, seed) ^ data ^ ::qHash(result.peripheral, seed) ^
           ::qHash(result.rssi, seed);
}

QString toString(BluetoothConnectionState state)
{
    return state == BluetoothConnectionState::Connected ? QStringLiteral("connected")
                                                        : QStringLiteral("disconnected");
}

} // namespace brenlow
