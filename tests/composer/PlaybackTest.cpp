/*
 * Tests the playback loop in virtual time: what it sends, when it sends it and what remains after
 * a stop. A sixteenth lasts 62.5 ms, and the wait for an item is cut to whole milliseconds, so 4
 * sixteenths take 250 ms and 5 take 312. The first item starts within startTimer; the later ones
 * need the scheduler to advance. Volume becomes velocity out of 100, so the default 0.4 appears as
 * hex 28, which is 40.
 */
#include "ComposerFixture.h"

using namespace brenlow;
using namespace brenlow::test;

class Playback : public ComposerFixture {
protected:
    // Messages with the virtual time at which each was sent.
    QStringList runFor(int ms, int step = 1)
    {
        QStringList timed;
        const qint64 start = scheduler->now();
        // Messages are taken before each advance, so those sent at time 0 and those due exactly at
        // ms are both included. A step above 1 stamps a message with the end of its step, and ms
        // should be a multiple of step, or the last messages are left untaken.
        for (int t = 0; t <= ms; t += step) {
            for (const QString &m : takeMidi())
                timed.append(QStringLiteral("%1 %2").arg(scheduler->now() - start).arg(m));
            if (t < ms)
                scheduler->advance(step);
        }
        return timed;
    }
};

TEST_F(Playback, OneNoteRepeatsWithItsLengthAndVolume)
{
    setMelody({{6, 4}});
    composer->startTimer();
    EXPECT_TRUE(composer->timerInAction());
    // At 250 ms the note-off must come before the next note-on: both carry the same key, and the
    // other order would silence the new note.
    EXPECT_EQ(runFor(500), QStringList({"0 90 30 28", "250 80 30 28", "250 90 30 28", "500 80 30 28",
                                        "500 90 30 28"}));
}

TEST_F(Playback, ARestIsASilentWaitAndThePlayheadFollows)
{
    setMelody({{0, 5}, {10, 4}});
    composer->startTimer();
    // The focus counts sixteenths from 1, while the playing index counts items from 0. The rest
    // covers 1 to 5, so the note after it has focus 6 and index 1.
    EXPECT_EQ(composer->timerIndexFocus(), 1);
    EXPECT_EQ(composer->playingToneIndex(), 0);
    scheduler->advance(311);
    EXPECT_TRUE(takeMidi().isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(takeMidi(), QStringList({"90 34 28"}));
    EXPECT_EQ(composer->timerIndexFocus(), 6);
    EXPECT_EQ(composer->playingToneIndex(), 1);
}

TEST_F(Playback, StopSilencesTheSoundingItemAtOnce)
{
    setMelody({{6, 4}, {10, 4}});
    composer->startTimer();
    // The second note sounds from 250 to 500 ms, so the stop falls in the middle of it.
    scheduler->advance(300);
    takeMidi();
    composer->stopTimer();
    EXPECT_EQ(takeMidi(), QStringList({"80 34 00"}));
    EXPECT_FALSE(composer->timerInAction());
    EXPECT_EQ(composer->timerIndexFocus(), 0);
    // The running pass ends its wait with its note-off, and nothing plays on.
    scheduler->advance(2000);
    // Velocity 28 tells the loop's own note-off, due at 500 ms, from the immediate one with 00.
    EXPECT_EQ(takeMidi(), QStringList({"80 34 28"}));

    composer->startTimer();
    takeMidi();
    composer->stopTimer();
    EXPECT_EQ(takeMidi(), QStringList({"80 30 00"}));
}

TEST_F(Playback, ThePageMovesWhenAnItemStartsPastIt)
{
    composer->setGridColumns(20);
    // The items start at 0, 16 and 19, which gives focus 1, 17 and 20. With 20 columns the page
    // stays for 17 and moves to 19 when the focus reaches 20.
    setMelody({{0, 16}, {0, 3}, {6, 4}});
    composer->startTimer();
    EXPECT_EQ(composer->timerStartIndexFocus(), 0);
    scheduler->advance(1000);
    EXPECT_EQ(composer->timerStartIndexFocus(), 0);
    EXPECT_EQ(composer->timerIndexFocus(), 17);
    // Three sixteenths are 187.5 ms, cut to 187.
    scheduler->advance(187);
    EXPECT_EQ(composer->timerIndexFocus(), 20);
    EXPECT_EQ(composer->timerStartIndexFocus(), 19);
    scheduler->advance(250); // back at the start
    EXPECT_EQ(composer->timerStartIndexFocus(), 0);
}

TEST_F(Playback, TheVolumeIsReadAtEveryNote)
{
    setMelody({{6, 4}});
    composer->startTimer();
    composer->setVolume(1.0);
    scheduler->advance(250);
    // The first note went out before the change. The note-off at 250 ms already has the new
    // volume, 64 in hex for 100, as the velocity is worked out for each message.
    EXPECT_EQ(takeMidi(), QStringList({"90 30 28", "80 30 64", "90 30 64"}));
    composer->setVolume(0.7);
    scheduler->advance(250);
    EXPECT_EQ(takeMidi().last(), "90 30 46");
}

TEST_F(Playback, AQuickStopAndStartLeaveOneLoop)
{
    setMelody({{6, 4}});
    composer->startTimer();
    scheduler->advance(100);
    composer->stopTimer();
    composer->startTimer();
    takeMidi();
    const QStringList timed = runFor(1000);
    // The restarted loop sends note-ons at 250, 500, 750 and 1000 ms; its first one was taken
    // before the run. The space before 90 keeps the filter from matching a time. A surviving first
    // loop would add more.
    EXPECT_EQ(timed.filter(" 90 ").size(), 4) << timed.join('|').toStdString();
    EXPECT_EQ(timed.filter(" 80 ").size(), 4) << timed.join('|').toStdString();
}

TEST_F(Playback, AControllerThatGoesMidNoteEndsItsLoops)
{
    // Taken before the controller exists, as the core may have waits of its own; the later counts
    // are relative to it.
    const std::size_t idle = scheduler->pendingCount();
    {
        ComposerController going;
        going.replaceState({{6, 4}}, 0, 0.0, ComposerController::kDefaultMusicRate, ComposerController::kDefaultVolume);
        going.startTimer();
        scheduler->advance(100);
        going.startTimer(); // a second loop while the first runs out its note
        // One wait for each of the two loops, since starting again does not cancel the first one's
        // wait.
        EXPECT_EQ(scheduler->pendingCount(), idle + 2);
    }
    // Nothing is left to resume them: their frames went with the controller.
    EXPECT_EQ(scheduler->pendingCount(), idle);
}

TEST_F(Playback, NotesGoToARealOutputOtherwiseToTheSynthesiser)
{
    struct Route {
        const char *name;
        bool open;
        QString port;
        bool toMidi;
    };
    // The second route is open but leads only to the system's loop-back port, where no instrument
    // would sound, so it must count as no output.
    const Route routes[] = {
        {"instrument", true, "USB MIDI Keyboard", true},
        {"loop-back only", true, "Midi Through:Midi Through Port-0 14:0", false},
        {"no output", false, "", false},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.name);
        midi->opened = r.open;
        midi->name = r.port;
        synthLog.clear();
        // A new output for each route, because the SoundFont is loaded once per output and the
        // load line would be absent from a later route.
        useSynthesiser({MelodyOutput::firstSoundFontPath()});
        composer->melodyOutput().noteOnCommand(48, 40);
        composer->melodyOutput().noteOffCommand(48, 40);
        EXPECT_EQ(takeMidi(), r.toMidi ? QStringList({"90 30 28", "80 30 28"}) : QStringList());
        EXPECT_EQ(synthLog, r.toMidi ? QStringList()
                                     : QStringList({"load " + MelodyOutput::firstSoundFontPath(), "program 1 0 0 0",
                                                    "on 0 48 40", "off 0 48"}));
    }
}

TEST_F(Playback, TheSoundFontFallsBackToItsSecondPathAndARetryFollowsAFailure)
{
    midi->opened = false;
    const QString first = MelodyOutput::firstSoundFontPath();
    const QString second = MelodyOutput::secondSoundFontPath();
    EXPECT_EQ(first, "assets/midi/TimGM6mb.sf2");
    EXPECT_EQ(second, "assets/TimGM6mb.sf2");

    useSynthesiser({second});
    setMelody({{6, 4}});
    composer->startTimer();
    EXPECT_EQ(synthLog, QStringList({"load " + first, "load " + second, "program 1 0 0 0", "on 0 48 40"}));
    scheduler->advance(250);
    EXPECT_EQ(synthLog.size(), 6); // loaded once: the off and the next on only
    composer->stopTimer();

    synthLog.clear();
    useSynthesiser({});
    composer->melodyOutput().noteOnCommand(48, 40);
    composer->melodyOutput().noteOnCommand(50, 40);
    // With no file accepted, each note tries both paths again and plays nothing.
    EXPECT_EQ(synthLog, QStringList({"load " + first, "load " + second, "load " + first, "load " + second}));
    // The output from the fixture's constructor never played a note in this test, so it made no
    // synthesiser and is not counted.
    EXPECT_EQ(synthesisersMade, 2); // each output makes its synthesiser once, at its first note
}
