/*
 * Encodes a melody as the device's fixed-size block of hex digits. soundBlock() writes the volume
 * code, then one toneByte() per note, and pads the rest.
 */
#include "ToneCode.h"

#include "protocol/AnimationMemory.h"

#include <algorithm>
#include <cmath>

namespace brenlow::ToneCode {

int volumeCode(double volume)
{
    const double code = std::round((volume - 0.3) * 10);
    // Clamped while still a double, because converting NaN or an out-of-range value to int is
    // undefined. Volume 0.8 gives code 5.
    if (!(code >= 0)) // also NaN
        return 0;
    return int(std::min(code, 7.0));
}

double volumeFromCode(int code) { return code / 10.0 + 0.3; }

quint8 toneByte(const Tone &tone)
{
    const int lengthCode = AnimationMemory::noteLengthBits(tone.length).toInt(nullptr, 2);
    const bool fits = tone.tone >= kLowestTone && tone.tone <= kHighestTone;
    // Tone 12 gives pitch code 7; with length code 2 the byte is 0x47.
    const int pitchCode = fits ? tone.tone - kLowestTone : kRestCode;
    return quint8((lengthCode << 5) | pitchCode);
}

QString soundBlock(double volume, const QList<Tone> &tones)
{
    QString block;
    block.reserve(kSoundBlockDigits);
    auto appendByte = [&block](int value) {
        block += QString::number(value & 0xff, 16).rightJustified(2, QLatin1Char('0'));
    };
    appendByte(volumeCode(volume));
    const qsizetype count = std::min<qsizetype>(tones.size(), kMaxToneBytes);
    for (qsizetype i = 0; i < count; ++i)
        appendByte(toneByte(tones[i]));
    while (block.size() < kSoundBlockDigits)
        block += QLatin1String("ff");
    return block;
}

} // namespace brenlow::ToneCode
