// Frame operations, edits of the edit grid, undo and redo, and playback in
// virtual time.

#include "ArtFixture.h"
#include "FrameCells.h"

#include "composer/Tone.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

// A frame whose top-left cell tells it apart.
ArtFrame marked(int n) { return frameWith({{0, 0, qPrintable(QString("#0000%1").arg(n, 2, 10, QChar('0')))}}); }

// Gives the tests animations whose frames can be told apart, and a check that the finish list and
// the three layers have not drifted apart in length.
class FrameEdits : public ArtFixture {
protected:
    // An animation of n frames (layer 1 frame i marked i), undo snapshots empty.
    void load(int n)
    {
        // Leaves no frame at all, unlike resetFramesList, which leaves a blank one; otherwise
        // load(n) would give n + 1 frames.
        art->resetFramesList_zero();
        for (int i = 0; i < n; ++i)
            art->addFrameToFinishListByFrame(marked(i));
        // Adding frames is followed by an explicit focus, so every test starts at frame 0 with
        // that frame in the edit grid.
        art->setFrameIndexFocus(0);
    }
    int frames() const { return int(art->framesListFinish().size()); }
    // Every list holds the same number of frames.
    bool consistent() const
    {
        // An index valid in one list is used in the others, so each operation that adds or removes
        // a frame has to do so in all four.
        return art->framesList1().size() == frames() && art->framesList2().size() == frames() &&
               art->framesList3().size() == frames();
    }
};

} // namespace

TEST_F(FrameEdits, AddDuplicateAndRemoveFrames)
{
    load(5);
    // Focus and last frame differ on purpose, so the test can tell which of them is copied.
    art->setFrameIndexFocus(1);
    art->addFrameToList(true);
    ASSERT_EQ(frames(), 6);
    EXPECT_EQ(art->framesList1()[5], marked(4)) << "the duplicate copies the last frame, not the focused one";
    EXPECT_EQ(art->framesListFinish()[5], marked(4));
    art->addFrameToList();
    EXPECT_EQ(art->framesList1()[6], ArtFrames::blankFrame());
    EXPECT_TRUE(consistent());

    struct Case {
        int count, removed, focus;
        ArtFrame firstAfter;
    };
    // The focus moves to the frame before the removed one and not below 0: removing 3 gives 2,
    // although load left the focus at 0. Removing the only frame leaves a blank one in its place.
    for (const Case &c : {Case{5, 3, 2, marked(0)}, Case{5, 0, 0, marked(1)}, Case{1, 0, 0, ArtFrames::blankFrame()}}) {
        load(c.count);
        art->setFrameIndexStart(2);
        art->removeFrameByIndex(c.removed);
        EXPECT_EQ(frames(), std::max(1, c.count - 1)) << c.count << " remove " << c.removed;
        EXPECT_EQ(art->frameIndexFocus(), c.focus);
        EXPECT_EQ(art->framesListFinish()[0], c.firstAfter);
        EXPECT_EQ(art->drawList(), art->framesList1()[c.focus]);
        EXPECT_EQ(art->frameIndexStart(), 2) << "the strip start stays";
        EXPECT_TRUE(consistent());
    }

    load(3);
    art->setFrameIndexFocus(2);
    // Clearing everything also puts the strip start back to 0, which removing a single frame does
    // not.
    art->resetFramesList();
    EXPECT_EQ(art->framesListFinish(), FramesList{ArtFrames::blankFrame()});
    EXPECT_EQ(art->frameIndexFocus(), 0);
    EXPECT_EQ(art->frameIndexStart(), 0);
}

TEST_F(FrameEdits, EditsCommitIntoTheFocusedFrameOfTheActiveLayer)
{
    load(2);
    art->setFrameIndexFocus(1);
    art->setLayerNumActive(2);
    // Loads layer 2's frame into the edit grid after the layer change, so the cells drawn next
    // build on that layer's content.
    art->setDrawFromLayerList();
    QStringList rebuilt;
    // Collects the ids of the parts asked to rebuild, leaving out the Redo button so that the
    // lists below show only the effect of drawing.
    QObject::connect(art, &ArtController::rebuild, [&](const QStringList &ids) {
        if (ids != QStringList{"redoBtn"}) // every undo step rebuilds the Redo button
            rebuilt += ids;
    });

    art->setDrawList(3, 4, "#dd2121");
    // One cell change reaches the active layer and the finish list and leaves layer 1 alone.
    EXPECT_EQ(art->framesList2()[1][3][4], "#dd2121");
    EXPECT_EQ(art->framesList1()[1][3][4], "#000000");
    EXPECT_EQ(art->framesListFinish()[1][3][4], "#dd2121");
    EXPECT_EQ(rebuilt, QStringList({"main_"})) << "a dragged cell rebuilds only the canvas";
    rebuilt.clear();
    art->setDrawList(3, 5, "#dd2121", true);
    // With the last argument true the edit also refreshes center_2 and end_1, here with layer 2
    // and frame 1 in use.
    EXPECT_EQ(rebuilt, QStringList({"main_", "center_2", "end_1"}));

    // The preview: only the exact upper-case mark is painted, and the commit
    // happens (an undo step) even when nothing is marked.
    art->setDrawIndecentList(0, 0, art->indecentColor());
    // Differs from the mark, so this cell must not be painted by the commit.
    art->setDrawIndecentList(0, 1, "#9f9f9f");
    art->copyDrawFromIndecentList("#006d4e");
    EXPECT_EQ(art->framesList2()[1][0][0], "#006d4e");
    EXPECT_EQ(art->framesList2()[1][0][1], "#000000");
    EXPECT_EQ(art->drawIndecentList()[0][0], art->indecentColor()) << "the preview stays until reset";
    // Fills the preview with a colour that is not the mark, so the second commit below finds
    // nothing to paint.
    art->resetDrawIndecentList();
    EXPECT_EQ(art->drawIndecentList(), ArtFrames::filledFrame("#00aa00"));
    const FramesList before = art->framesList2();
    art->undoFramesList();
    EXPECT_EQ(art->framesList2()[1][0][0], "#000000");
    art->redoFramesList();
    // This commit stores the frames as they stand, painted cell included. The undo after it
    // therefore returns to the same frames and does not take the painted cell away.
    art->copyDrawFromIndecentList("#006d4e");
    art->undoFramesList();
    EXPECT_EQ(art->framesList2(), before) << "an empty preview commit is still an undo step";
}

TEST_F(FrameEdits, PaletteChangesLandOneTurnLaterInCallOrder)
{
    art->setDrawList(2, 2, "#123456");
    // The three changes are queued and run in order: entry 4 becomes active, then entry 1 takes
    // #123456, then entry 1 takes #000000. Entry 4 keeps its new colour but loses the active mark.
    art->setPaintColor({4, "#abcdef", true});
    art->setPaintColorByCell(2, 2); // reads the active id now: still entry 1
    art->setPaintColorByCell(0, 0);
    // Nothing is applied before the scheduler runs, so the old active entry is still reported.
    EXPECT_EQ(art->getActivePaintColor().id, 1);
    scheduler->runDue();
    EXPECT_EQ(art->paintColors()[3], (PaintColor{4, "#abcdef", false}));
    EXPECT_EQ(art->getActivePaintColor(), (PaintColor{1, "#000000", true})) << "an off cell picks #000000";
    int active = 0;
    for (const PaintColor &entry : art->paintColors())
        active += entry.isActive;
    // Activating an entry has to switch the others off; exactly one remains active.
    EXPECT_EQ(active, 1);
    const JsonObject json = art->paintColors()[3].toJson();
    EXPECT_EQ(json.keys(), (std::vector<QString>{"id", "color", "isActive"}));
    // The id is stored as a 64-bit integer, so reading it as another type would throw.
    EXPECT_EQ(std::get<std::int64_t>(json.value("id")->storage()), 4);
    EXPECT_EQ(std::get<QString>(json.value("color")->storage()), "#abcdef");
    EXPECT_FALSE(std::get<bool>(json.value("isActive")->storage()));
}

TEST_F(FrameEdits, PlaybackViewListsAndTheFocusWhilePlaying)
{
    load(2);
    art->setLayerNumActive(2);
    // Addresses are compared, so the result must be the list itself and not a copy. 0 means the
    // active layer, here 2; another number names that layer; true picks the finish list whatever
    // the number.
    EXPECT_EQ(&art->selectedFramesList_runMode(0), &art->framesList2());
    EXPECT_EQ(&art->selectedFramesList_runMode(3), &art->framesList3());
    EXPECT_EQ(&art->selectedFramesList_runMode(1, true), &art->framesListFinish());
    art->setTimerInAction(true);
    art->setFrameIndexFocus(1);
    EXPECT_EQ(art->drawList(), marked(1)) << "while playing the focus reads the finish list";
    art->setTimerInAction(false);
    art->setFrameIndexFocus(1);
    // Layer 2 is active and load marks only layer 1 and the finish list, so the same focus now
    // shows a blank frame.
    EXPECT_EQ(art->drawList(), ArtFrames::blankFrame());
    EXPECT_EQ(art->maxFrames(), 60);
}

// ---- undo and redo -------------------------------------------------------------

TEST_F(FrameEdits, UndoTakesBackOnlyTheLastCellOfAStroke)
{
    // Each call is a commit of its own, so a stroke of five cells replaces the undo step five
    // times and only the state before the fifth cell is left.
    for (int c = 0; c < 5; ++c)
        art->setDrawList(0, c, "#dd2121");
    art->undoFramesList();
    EXPECT_TRUE(art->isRedoActive());
    EXPECT_EQ(art->framesList1()[0][0].mid(0, 5), QStringList(4, "#dd2121") + QStringList{"#000000"});
    const FramesList afterFirst = art->framesList1();
    // With no older step to go to, a second undo changes no cell, but it does overwrite what redo
    // would bring back.
    art->undoFramesList();
    EXPECT_EQ(art->framesList1(), afterFirst) << "one step per layer";
    art->redoFramesList();
    EXPECT_EQ(art->framesList1(), afterFirst) << "the second Undo made the restored layers the redo step";
    art->setDrawList(9, 9, "#dd2121");
    EXPECT_FALSE(art->isRedoActive()) << "a new step switches redo off";
}

TEST_F(FrameEdits, UndoAndRedoOfFrameOperations)
{
    load(3);
    art->addFrameToList();
    art->setFrameIndexFocus(3);
    art->undoFramesList();
    EXPECT_EQ(frames(), 3);
    EXPECT_TRUE(consistent());
    // Frame 3 is gone after the undo, so the focus has to move to the last remaining frame, 2.
    EXPECT_EQ(art->frameIndexFocus(), 2);
    art->redoFramesList();
    EXPECT_EQ(frames(), 4);
    EXPECT_TRUE(consistent());
    EXPECT_EQ(art->frameIndexFocus(), 2) << "redo leaves the focus one before the last frame";

    load(4);
    art->removeFrameByIndex(1);
    art->undoFramesList();
    // The removed frame returns to its old position 1 and is not appended at the end.
    EXPECT_EQ(art->framesList1(), FramesList({marked(0), marked(1), marked(2), marked(3)}));
    EXPECT_EQ(art->framesListFinish()[1], marked(1));

    // Clearing several frames: every layer comes back.
    load(3);
    art->addFrameToListByFrame(ArtFrames::blankFrame(), 2); // layer 2 marked through a commit
    art->setLayerNumActive(2);
    art->setDrawFromLayerList();
    // Marks layer 2 at frame 0, so that the undo can be seen to bring back more than layer 1.
    art->setDrawList(1, 1, "#006d4e");
    art->resetFramesList();
    // The frame count went from 3 to 1. A differing count makes undo restore all layers, since
    // restoring one alone would leave the lists unequal.
    art->undoFramesList();
    EXPECT_EQ(frames(), 3);
    EXPECT_EQ(art->framesList1()[2], marked(2));
    EXPECT_EQ(art->framesList2()[0][1][1], "#006d4e");
}

TEST_F(FrameEdits, UndoOfOneFrameClearRestoresOnlyTheActiveLayer)
{
    art->setDrawList(1, 1, "#dd2121");      // layer 1
    art->setLayerNumActive(2);
    art->setDrawFromLayerList();
    art->setDrawList(2, 2, "#006d4e");      // layer 2
    // Blanks the drawings of both layers while the count stays at 1.
    art->resetFramesList();
    art->undoFramesList();
    EXPECT_EQ(art->framesList2()[0][2][2], "#006d4e");
    EXPECT_EQ(art->framesList1()[0], ArtFrames::blankFrame()) << "equal counts: the other layers stay";
}

TEST_F(FrameEdits, EachLayerKeepsItsOwnStep)
{
    art->setDrawList(1, 1, "#dd2121");
    art->setDrawList(1, 2, "#dd2121");
    art->setLayerNumActive(2);
    art->setDrawFromLayerList();
    art->setDrawList(2, 2, "#006d4e");
    // Takes the step of the active layer 2, although layer 1 has a step waiting too.
    art->undoFramesList();
    EXPECT_EQ(art->framesList2()[0][2][2], "#000000");
    EXPECT_EQ(art->framesList1()[0][1][2], "#dd2121") << "layer 1 untouched while layer 2 is active";
    art->setLayerNumActive(1);
    art->setDrawFromLayerList();
    // Layer 1's step is still the one before its second cell, so (1, 2) goes dark and (1, 1) stays
    // lit.
    art->undoFramesList();
    EXPECT_EQ(art->framesList1()[0][1][2], "#000000");
    EXPECT_EQ(art->framesList1()[0][1][1], "#dd2121");
}

TEST_F(FrameEdits, UndoAtStartAndAfterLoading)
{
    // A new editor already holds a step with its blank frame, so undo has something to restore
    // before anything is drawn.
    art->undoFramesList();
    EXPECT_TRUE(art->isRedoActive()) << "the blank frame comes back and redo switches on";
    EXPECT_EQ(art->framesListFinish(), FramesList{ArtFrames::blankFrame()});

    load(2);
    EXPECT_FALSE(art->isRedoActive());
    // Loading emptied the snapshots, so this call must change neither the frames nor the redo
    // state.
    art->undoFramesList();
    EXPECT_EQ(frames(), 2) << "nothing to undo after loading";
    EXPECT_FALSE(art->isRedoActive());
    EXPECT_TRUE(art->selectedUndoList().isEmpty());
    EXPECT_EQ(ArtController::toString(ArtController::StepBackStatus::small), "StepBackStatus.small");
}

// ---- playback ------------------------------------------------------------------

TEST_F(FrameEdits, PeriodOfEachSpeed)
{
    // The period is 1000 / fps, rounded, less 6 ms: 1000 / 12 is 83, which gives 77. At 200 fps
    // that would be -1, so 1 is the lower limit, and 0 fps is treated like 1.
    const std::pair<double, int> cases[] = {{1, 994}, {2, 494}, {3, 327}, {5, 194}, {10, 94}, {12, 77}, {25, 34},
                                            {200, 1}, {0, 994}};
    for (const auto &[fps, period] : cases)
        EXPECT_EQ(ArtController::timerPeriodMs(fps), period) << fps;
}

TEST_F(FrameEdits, PlaysTheFinishFramesInALoopAndRefocusesOnStop)
{
    load(4);
    // A focus other than 0 shows both that playback starts at frame 0 and that stopping returns to
    // this frame.
    art->setFrameIndexFocus(3);
    art->startTimer();
    EXPECT_TRUE(art->timerInAction());
    EXPECT_EQ(art->runLayerNumActive(), 0);
    EXPECT_EQ(art->frameIndexFocus(), 0);
    // The default speed is 5 fps, a period of 194 ms, so 193 ms is the last moment before the
    // first tick.
    scheduler->advance(193);
    EXPECT_EQ(art->frameIndexFocus(), 0) << "frame 0 stays one period";
    scheduler->advance(1);
    EXPECT_EQ(art->frameIndexFocus(), 1);
    EXPECT_EQ(art->drawList(), marked(1));
    // Three more ticks go through frames 2 and 3 and back to 0.
    scheduler->advance(3 * 194);
    EXPECT_EQ(art->frameIndexFocus(), 0) << "the last frame is followed by frame 0";

    // A new speed restarts the timer at once, from the frame shown.
    scheduler->advance(100);
    // 25 fps means 34 ms. The 100 ms already waited do not count, so the tick comes 34 ms after
    // the change: not after 33, but with one more.
    art->setTimerTime(25);
    scheduler->advance(33);
    EXPECT_EQ(art->frameIndexFocus(), 0);
    scheduler->advance(1);
    EXPECT_EQ(art->frameIndexFocus(), 1);

    art->setRunLayerNumActive(2);
    EXPECT_EQ(art->runLayerNumActive(), 2);
    // Choosing the layer that is already playing switches back to 0, the finish list.
    art->setRunLayerNumActive(2);
    EXPECT_EQ(art->runLayerNumActive(), 0);

    art->stopTimer();
    EXPECT_FALSE(art->timerInAction());
    // -1 means that nothing is playing, as 0 already stands for the finish list.
    EXPECT_EQ(art->runLayerNumActive(), -1);
    EXPECT_EQ(art->frameIndexFocus(), 3);
    EXPECT_EQ(art->drawList(), marked(3));
    scheduler->advance(1000);
    EXPECT_EQ(art->frameIndexFocus(), 3) << "no tick after stopping";

    art->setTimerTime(10);
    // No task may be left in the scheduler, neither from the stopped timer nor from the new speed.
    EXPECT_EQ(scheduler->pendingCount(), 0u) << "a speed set while not playing is only stored";
}

TEST_F(FrameEdits, OneFrameAndAShortenedAnimation)
{
    art->startTimer();
    // With one frame the next index wraps to 0 at each tick.
    scheduler->advance(5 * 194);
    EXPECT_EQ(art->frameIndexFocus(), 0);
    art->stopTimer();

    load(5);
    art->setFrameIndexFocus(4);
    art->startTimer();
    art->startTimer(); // one timer at a time
    // Shortens the animation during playback. Frame 4, remembered at the start, no longer exists
    // at the stop, so the focus is limited to the last frame, 0.
    art->resetFramesList();
    art->stopTimer();
    EXPECT_EQ(art->frameIndexFocus(), 0) << "the last frame when fewer are left";
    // A timer left over from the second start would still tick during this time.
    scheduler->advance(1000);
    EXPECT_FALSE(art->timerInAction());
}

TEST_F(FrameEdits, TheMelodyPlaysAlongOnlyWhenItHasTones)
{
    composer->setVolume(0.6);
    art->startTimer();
    EXPECT_FALSE(composer->timerInAction()) << "no tones: the composer is not started";
    // Changed during playback: had the start remembered 0.6, stopping would bring it back.
    composer->setVolume(0.9);
    art->stopTimer();
    EXPECT_DOUBLE_EQ(composer->volume(), 0.9) << "nor is its volume touched";

    // Two tones of length 4 ("010"), enough for the start to include the composer.
    composer->addTonsFromBits("010", "00111");
    composer->addTonsFromBits("010", "01000");
    composer->updateComposerRate();
    composer->setVolume(0.5);
    art->startTimer();
    EXPECT_TRUE(composer->timerInAction());
    composer->setVolume(1.0); // the volume slider during playback
    art->stopTimer();
    EXPECT_FALSE(composer->timerInAction());
    // The volume from the start, 0.5, is put back on stopping, so the 1.0 set during playback does
    // not last.
    EXPECT_DOUBLE_EQ(composer->volume(), 0.5);
}
