#pragma once

#include <QString>
#include <QStringList>

namespace brenlow::ComposerNotes {

// The note grid has 16 rows; row 0 (the bottom) is tone 6, a C.
inline constexpr int kRows = 16;
inline constexpr int kLowestGridTone = 6;
// A tone is heard as MIDI note tone + 42 (tone 6 is note 48, C3).
inline constexpr int kMidiOffset = 42;

// The names of the rows, bottom first.
inline const QStringList composerKeys = {
    QStringLiteral("C"), QStringLiteral("C#"), QStringLiteral("D"), QStringLiteral("D#"),
    QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("F#"), QStringLiteral("G"),
    QStringLiteral("G#"), QStringLiteral("A"), QStringLiteral("A#"), QStringLiteral("B"),
    QStringLiteral("C"), QStringLiteral("C#"), QStringLiteral("D"), QStringLiteral("D#")};

constexpr int toneOfRow(int row) { return row + kLowestGridTone; }
// -1 for a tone outside the grid.
constexpr int rowOfTone(int tone)
{
    return tone >= kLowestGridTone && tone < kLowestGridTone + kRows ? tone - kLowestGridTone : -1;
}
constexpr int midiNote(int tone) { return tone + kMidiOffset; }
// Empty for a tone outside the grid.
inline QString noteName(int tone)
{
    const int row = rowOfTone(tone);
    return row < 0 ? QString() : composerKeys[row];
}

} // namespace brenlow::ComposerNotes
