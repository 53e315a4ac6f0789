/*
 * Translates between hex digits and bytes or character codes, with digitValue deciding what counts
 * as a digit. Empty input is valid and gives an empty result, distinct from the empty optional of
 * a failure.
 */
#include "Hex.h"

namespace brenlow::Hex {

bool isHex(QStringView text)
{
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text)
        if (digitValue(c) < 0)
            return false;
    return true;
}

std::optional<QByteArray> decode(QStringView text)
{
    // An even length keeps the index 2 * i + 1 below inside the text.
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = digitValue(text[2 * i]);
        const int lo = digitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The first digit is the high half: "4f" gives 4 << 4 | 15, which is 0x4f.
        bytes[i] = char((hi << 4) | lo);
    }
    return bytes;
}

QString encode(QByteArrayView bytes)
{
    static const char digits[] = "0123456789abcdef";
    QString text(bytes.size() * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (char b : bytes) {
        // Where char is signed, a byte from 0x80 up would shift to a negative table index without
        // this cast.
        const auto u = static_cast<unsigned char>(b);
        *out++ = QLatin1Char(digits[u >> 4]);
        *out++ = QLatin1Char(digits[u & 0xf]);
    }
    return text;
}

std::optional<QString> fromAscii(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    return encode(bytes);
}

} // namespace brenlow::Hex
