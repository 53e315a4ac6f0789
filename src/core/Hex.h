#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brenlow::Hex {

// The value of one hex digit (either case), -1 for any other character.
constexpr int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
inline int digitValue(QChar c) { return digitValue(c.unicode()); }

// True when the text is an even number of hex digits (either case).
bool isHex(QStringView text);
// Strict decoding: empty optional for an odd length or a non-hex character.
std::optional<QByteArray> decode(QStringView text);
// Lower-case hex, two digits per byte.
QString encode(QByteArrayView bytes);
// The ASCII text as hex of each character code ("ab" -> "6162"); characters
// above 0xff are not representable and make the result empty.
std::optional<QString> fromAscii(QStringView text);

} // namespace brenlow::Hex
