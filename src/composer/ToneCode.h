#pragma once

#include "Tone.h"

#include <QList>
#include <QString>

namespace brenlow::ToneCode {

// The device's form of a melody: the sound block of an animation packet (and of
// the melody-alone packet) is 128 bytes: the volume code, then one tone byte a
// note in melody order, then 0xff up to the end.
inline constexpr int kMaxToneBytes = 127;
inline constexpr int kSoundBlockDigits = 2 * (1 + kMaxToneBytes);
// Pitch code of a rest.
inline constexpr int kRestCode = 0b10001;
inline constexpr int kLowestTone = 5;
inline constexpr int kHighestTone = kLowestTone + 0b11111;

// (volume - 0.3) x 10 to the nearest whole number; the device knows 0 to 7
// (volumes 0.3 to 1.0), so a volume outside that range is brought to its end.
int volumeCode(double volume);
double volumeFromCode(int code);

// High 3 bits the length code, low 5 bits the pitch code. A length outside the
// code table is written as the longest code; a rest, and a tone that the 5 bits
// cannot carry, as the rest code.
quint8 toneByte(const Tone &tone);

// 256 lower-case hex digits. A melody longer than the block keeps its first 127
// notes (none is then followed by the end mark).
QString soundBlock(double volume, const QList<Tone> &tones);

} // namespace brenlow::ToneCode
