/*
 * Checks how taps on the grid change the melody and which notes they sound, and pins the ranges
 * and tables behind them. Positions and lengths count sixteenths, and a Tone of 0 is a rest. A tap
 * passes a position and a tone to the controller, the new length comes from the current music
 * rate, and the result is read back both as the tone list and as MIDI hex.
 */
#include "ComposerFixture.h"

#include "composer/ComposerNotes.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

QList<Tone> repeated(int count, Tone tone) { return QList<Tone>(count, tone); }

// One tap on a prepared melody. The music rate is given as a position in the list of lengths, not
// as a length: position 2 gives 4 sixteenths and position 5 gives 8.
struct TapCase {
    const char *name;
    QList<Tone> before;
    int musicRatePosition;
    int position;
    int tone;
    QList<Tone> after;
    QStringList midi;
};

} // namespace

class Editing : public ComposerFixture {};

TEST_F(Editing, TapsChangeTheMelodyAndSoundNewNotes)
{
    // 126 items is the most a melody may hold. At 2 sixteenths each they end at 252, so taps at
    // 252 and 260 would both need another item.
    const QList<Tone> full = repeated(126, Tone{7, 2});
    QList<Tone> restRunAtLimit = repeated(123, Tone{7, 2});
    // This makes 125 items: the notes end at 246, the first rest at 259 and the second at 263, so
    // a tap at 260 lands in the last rest.
    restRunAtLimit << Tone{0, 13} << Tone{0, 4};
    // A gap before a new note is filled with rests that add up to it, 13 as 2 + 5 + 6; a gap of 1
    // is dropped and one of 40 is cut to 16. In "too long a gap stays", position 21 lies in the
    // note from 20 to 23, and taking it out would bring rests of 16 and 2 together, 18 in all.
    const TapCase cases[] = {
        {"first note", {}, 2, 0, 6, {{6, 4}}, {"90 30 64"}},
        {"gap of 5", {}, 2, 5, 6, {{0, 5}, {6, 4}}, {"90 30 64"}},
        {"gap of 13", {}, 2, 13, 6, {{0, 2}, {0, 5}, {0, 6}, {6, 4}}, {"90 30 64"}},
        {"gap of 10", {}, 2, 10, 6, {{0, 4}, {0, 6}, {6, 4}}, {"90 30 64"}},
        {"gap of 1 closes", {}, 2, 1, 6, {{6, 4}}, {"90 30 64"}},
        {"long gap capped", {}, 2, 40, 6, {{0, 16}, {6, 4}}, {"90 30 64"}},
        {"same note removed", {{6, 4}, {10, 4}}, 2, 1, 6, {{10, 4}}, {}},
        {"other row re-pitched", {{6, 4}, {10, 4}}, 5, 5, 12, {{6, 4}, {12, 8}}, {"90 36 64"}},
        {"note in a rest", {{6, 4}, {0, 8}}, 2, 6, 10, {{6, 4}, {10, 4}}, {}},
        {"rests around join", {{6, 4}, {0, 2}, {0, 5}, {0, 3}}, 2, 7, 10, {{6, 4}, {0, 2}, {10, 4}}, {}},
        {"too long a gap stays", {{6, 4}, {0, 16}, {10, 4}, {0, 2}}, 2, 21, 10, {{6, 4}, {0, 16}, {10, 4}, {0, 2}}, {}},
        {"lone rest stops at 0", {{6, 4}, {0, 1}}, 2, 2, 6, {{6, 4}, {0, 1}}, {}},
        {"full melody at end", full, 2, 252, 6, full, {}},
        {"full melody past end", full, 2, 260, 6, full, {}},
        {"rest replaced past limit", restRunAtLimit, 2, 260, 6, restRunAtLimit, {}},
    };
    for (const TapCase &c : cases) {
        SCOPED_TRACE(c.name);
        setMelody(c.before);
        composer->setMusicRate(c.musicRatePosition);
        // Drops what was sent up to here, so that the list compared below starts with the tap
        // itself.
        takeMidi();
        composer->addToneToList(c.position, c.tone);
        EXPECT_EQ(composer->tonsList(), c.after);
        // Every tap after the first stops the previous tap's note first.
        QStringList midi = takeMidi();
        if (!midi.isEmpty() && midi.first().startsWith("80"))
            midi.removeFirst();
        EXPECT_EQ(midi, c.midi);
    }
}

TEST_F(Editing, ANewTapStopsThePreviousTapsNoteAndTheDurationFollows)
{
    composer->addToneToList(0, 6);
    EXPECT_DOUBLE_EQ(composer->composerRate(), 0.25);
    composer->addToneToList(4, 8);
    EXPECT_EQ(takeMidi(), QStringList({"90 30 64", "80 30 64", "90 32 64"}));
    composer->addToneToList(8, 6);
    composer->setMusicRate(4); // 6 sixteenths
    composer->addToneToList(12, 6);
    // Three notes of 4 and one of 6 make 18 sixteenths; 18 / 16 = 1.125, which is stored rounded
    // as 1.13.
    EXPECT_EQ(composer->getListTonsTotalLength(), 18);
    EXPECT_DOUBLE_EQ(composer->composerRate(), 1.13);
    setMelody({{6, 6}});
    // The replaced melody still carries 1.13 until this call works out 6 / 16 = 0.375 and rounds
    // it to 0.38.
    composer->updateComposerRate();
    EXPECT_DOUBLE_EQ(composer->composerRate(), 0.38);
}

TEST_F(Editing, MusicRateAndStartIndexKeepToTheirRanges)
{
    // Positions 0, 2, 5 and 7 give listed lengths, while 9 and -1 come back as they are. The way
    // back gives 0 for 9, which is not a listed length.
    const std::pair<int, int> rates[] = {{0, 2}, {2, 4}, {5, 8}, {7, 16}, {9, 9}, {-1, -1}};
    for (auto [position, length] : rates) {
        composer->setMusicRate(position);
        EXPECT_EQ(composer->musicRate(), length) << position;
    }
    EXPECT_EQ(ComposerController::musicRatePosition(8), 5);
    EXPECT_EQ(ComposerController::musicRatePosition(9), 0);

    setMelody({{6, 4}, {0, 16}});
    composer->setStartIndex(-3);
    EXPECT_EQ(composer->startIndex(), 0);
    composer->setStartIndex(1000);
    // The limit is the melody's total length, 4 + 16 = 20, so the start may stand just behind the
    // last item.
    EXPECT_EQ(composer->startIndex(), 20);
    composer->setStartIndex(7);
    EXPECT_EQ(composer->startIndex(), 7);
}

TEST_F(Editing, NoteTableAndToneJson)
{
    EXPECT_EQ(ComposerNotes::composerKeys.size(), 16);
    EXPECT_EQ(ComposerNotes::noteName(6), "C");
    EXPECT_EQ(ComposerNotes::noteName(17), "B");
    EXPECT_EQ(ComposerNotes::noteName(21), "D#");
    EXPECT_EQ(ComposerNotes::noteName(22), "");
    // Both ends of the named range differ from their MIDI note by 42: 6 gives 48 and 21 gives 63.
    EXPECT_EQ(ComposerNotes::midiNote(6), 48);
    EXPECT_EQ(ComposerNotes::midiNote(21), 63);
    EXPECT_EQ(ComposerNotes::rowOfTone(ComposerNotes::toneOfRow(15)), 15);
    EXPECT_EQ(Tone({6, 4}).toJson(), "{\"tone\":6,\"length\":4}");
}
