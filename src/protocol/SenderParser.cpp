/*
 * Builds command frames as hex text and works out their checksum. frame joins header, opcode and
 * payload, then has checksumOfHex decode that text back to bytes for getCS to sum, so the checksum
 * covers the header as well.
 */
#include "SenderParser.h"

#include "core/Hex.h"
#include "core/Registry.h"

#include <array>

namespace brenlow {

QString Command::prefix(quint8 opcode)
{
    return QLatin1String(kHostHeader) + QString::number(opcode, 16).rightJustified(2, QLatin1Char('0'));
}

QString Command::frame(quint8 opcode, const QString &payloadHex)
{
    if (payloadHex.isEmpty()) {
        // A command of its opcode alone (a status request after each start or
        // stop echo, for one) is the same text every time: built once.
        static const std::array<QString, 256> bare = [] {
            std::array<QString, 256> out;
            for (int op = 0; op < 256; ++op) {
                const QString text = prefix(quint8(op));
                out[size_t(op)] = text + SenderParser::checksumOfHex(text).value_or(QString());
            }
            return out;
        }();
        return bare[opcode];
    }
    const QString text = prefix(opcode) + payloadHex;
    return text + SenderParser::checksumOfHex(text).value_or(QString());
}

QString SenderParser::getCS(const QByteArray &bytes)
{
    unsigned sum = 0;
    // The cast keeps bytes from 0x80 up positive where char is signed.
    for (char b : bytes)
        sum += static_cast<unsigned char>(b);
    // For the bytes 47 14 10 the sum is 107, so the checksum is 149, written "95". The outer
    // modulo turns the 256 of a zero remainder into 0.
    const unsigned cs = (256 - (sum % 256)) % 256;
    return QString::number(cs, 16).rightJustified(2, QLatin1Char('0'));
}

std::optional<QString> SenderParser::checksumOfHex(const QString &hexText)
{
    const auto bytes = Hex::decode(hexText);
    if (!bytes)
        return std::nullopt;
    return getCS(*bytes);
}

std::optional<QString> SenderParser::withChecksum(const QString &hexText)
{
    const auto cs = checksumOfHex(hexText);
    if (!cs)
        return std::nullopt;
    return hexText + *cs;
}

} // namespace brenlow
