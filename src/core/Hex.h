#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brenlow::Hex {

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
