#pragma once

#include "ArtFrame.h"

#include <QString>
#include <QStringList>

namespace brenlow::AnimationPackets {

// An animation in the device's animation memory is a run of 132-byte packets:
// slot, packet number, frame count n, period (display time of one frame in
// 10 ms units), then 128 data bytes. Packets 0-5 hold the colour table (256
// entries of red, green and blue, 0 past the table's end), packets 6 + 2f and
// 7 + 2f rows 0-7 and 8-15 of frame f (one colour index a cell), and packet
// 6 + 2n the sound block: 2n + 7 packets in all.

inline constexpr int kDataDigits = 256;
inline constexpr int kColourPackets = 6;
inline constexpr int kColourTableDigits = kColourPackets * kDataDigits;
inline constexpr int kMaxFrames = 60;
inline constexpr int kMaxColours = 256;
// Hex digits of one frame in a download: two packets' data.
inline constexpr int kFrameDigits = 2 * kDataDigits;

// trunc((1 / fps) x 100), computed in double precision; 0 for a speed that gives
// no period (not a positive number), at most 255.
int periodFromFps(double fps);
// 100 / period; a period of 0 (which this program never sends) reads as the
// fastest speed the editor offers, 25.
double fpsFromPeriod(int period);

// The colour table as 1536 hex digits: each entry's six digits ("000000" for an
// entry that is not a colour text), then zeros.
QString colourTableHex(const QStringList &tableColors);

// Every command frame of an upload, in order, each "471471" + packet + checksum.
// Each cell is written as the index of its lower-cased colour in tableColors,
// which holds every colour of the frames and at most 256 entries. Empty when the
// slot is not two hex digits.
QStringList buildAnimationPackets(const QString &slot, const FramesList &frames, const QStringList &tableColors,
                                  double fps, const QString &soundBlock);

// Colours of a downloaded colour table: "#" + each group of six digits, lower
// case, each kept once, in order of first appearance.
QStringList coloursFromHex(QStringView digits);
// A frame of a download: 16 rows of 32 digits, each byte an index into colours;
// a missing cell or an index past the colours gives an off cell.
ArtFrame frameFromHex(QStringView digits, const QStringList &colours);

} // namespace brenlow::AnimationPackets
