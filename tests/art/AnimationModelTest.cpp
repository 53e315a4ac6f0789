/*
 * Checks the state the art controller keeps: the three layer lists, the flattened finish list, the
 * colour table, the edit grid, the palette, and the thumbnails and percentages of transfers. Tests
 * with their own frames first empty the lists, then add frames, and run updateFramesListFinish or
 * updateTableColors before they read what is derived from them. Palette writes wait on the manual
 * scheduler and show only after runDue.
 */
#include "ArtFixture.h"
#include "FrameCells.h"

using namespace brenlow;
using namespace brenlow::test;

using AnimationModel = ArtFixture;

TEST_F(AnimationModel, StartsWithOneBlankFrameAndTheDefaultPalette)
{
    EXPECT_EQ(art->framesListFinish(), FramesList{ArtFrames::blankFrame()});
    EXPECT_EQ(art->framesList3().size(), 1);
    EXPECT_EQ(art->paintColors().size(), 11);
    EXPECT_EQ(art->getActivePaintColor(), (PaintColor{1, "#201e1e", true}));
    // The number in an entry is not its position: entry 11 sits at position 10.
    EXPECT_EQ(art->paintColors()[10], (PaintColor{11, "#fff9f3", false}));
    EXPECT_DOUBLE_EQ(art->timerTime(), 5);
    // The table is empty although a frame exists, because updateTableColors has not run yet.
    EXPECT_TRUE(art->tableColors().isEmpty());
}

TEST_F(AnimationModel, FinishMergeLetsOffCellsOfUpperLayersShowThrough)
{
    // Removes the initial blank frame as well, so the frames added next get index 0 in their
    // layers.
    art->resetFramesList_zero();
    art->addFrameToListByFrame(frameWith({{0, 0, "#dd2121"}, {0, 1, "#dd2121"}, {0, 2, "#dd2121"}}), 1);
    art->addFrameToListByFrame(frameWith({{0, 1, "#ff0000"}, {0, 2, "#ff0000"}}), 2);
    art->addFrameToListByFrame(frameWith({{0, 2, "#006d4e"}, {5, 5, "#006d4e"}}), 3);
    art->updateFramesListFinish();

    ASSERT_EQ(art->framesListFinish().size(), 1);
    const ArtFrame &finish = art->framesListFinish()[0];
    EXPECT_EQ(finish[0][0], "#dd2121"); // layer 1 under off cells
    EXPECT_EQ(finish[0][1], "#ff0000"); // layer 2 over layer 1
    EXPECT_EQ(finish[0][2], "#006d4e"); // layer 3 over everything
    EXPECT_EQ(finish[5][5], "#006d4e");
    EXPECT_EQ(finish[9][9], "#000000"); // off everywhere stays off

    // One frame only: the others are not touched.
    art->addFrameToListByFrame(ArtFrames::blankFrame(), 1);
    art->addFrameToListByFrame(ArtFrames::blankFrame(), 2);
    art->addFrameToListByFrame(frameWith({{1, 1, "#123456"}}), 3);
    art->updateFramesListFinish();
    // The second frames of the three layers merge into index 1; the cell of layer 3 shows over two
    // blank layers.
    EXPECT_EQ(art->framesListFinish()[1][1][1], "#123456");
}

TEST_F(AnimationModel, TableColorsListsTheFinishColoursOnceInOrderOfFirstAppearance)
{
    art->resetFramesList_zero();
    art->addFrameToFinishListByFrame(frameWith({{0, 1, "#DD2121"}, {3, 0, "#006d4e"}}));
    art->addFrameToFinishListByFrame(frameWith({{0, 0, "#569fa8"}, {0, 1, "#006d4e"}, {15, 15, "#dd2121"}}));
    // Layers 2 and 3 of an added frame are blank; the finish frame is the frame.
    EXPECT_EQ(art->framesList2()[1], ArtFrames::blankFrame());
    EXPECT_EQ(art->framesList1()[1], art->framesListFinish()[1]);

    art->updateTableColors();
    // Cells are read row by row, frame by frame: frame 0 gives black at (0, 0), then red and
    // green, and frame 1 adds only #569fa8. "#DD2121" and "#dd2121" count as one colour.
    EXPECT_EQ(art->tableColors(), QStringList({"#000000", "#dd2121", "#006d4e", "#569fa8"}));
    // The result is the position in the table as two hex digits, here 3, found whatever the letter
    // case.
    EXPECT_EQ(Helpers::rgbToHex("#569FA8", art->tableColors()), "03");

    art->resetFramesList_zero();
    art->updateTableColors();
    EXPECT_TRUE(art->tableColors().isEmpty());
}

TEST_F(AnimationModel, FocusLoadsTheFrameIntoTheEditGrid)
{
    art->resetFramesList_zero();
    art->addFrameToFinishListByFrame(frameWith({{2, 3, "#dd2121"}}));
    art->addFrameToFinishListByFrame(frameWith({{4, 4, "#006d4e"}}));
    art->setFrameIndexFocus(1);
    EXPECT_EQ(art->drawList()[4][4], "#006d4e");
    // A negative index is raised to 0, so the first frame is loaded.
    art->setFrameIndexFocus(-1);
    EXPECT_EQ(art->frameIndexFocus(), 0);
    EXPECT_EQ(art->drawList()[2][3], "#dd2121");
    // Only frames 0 and 1 exist; an index past the end gives a blank grid.
    art->setFrameIndexFocus(7);
    EXPECT_EQ(art->drawList(), ArtFrames::blankFrame());
}

TEST_F(AnimationModel, PaletteEntriesLandOneTurnLaterInOrder)
{
    art->setPaintColorIndex(0, {1, "#aaaaaa", true});
    art->setPaintColorIndex(0, {1, "#bbbbbb", true});
    art->setPaintColorIndex(11, {12, "#cccccc", false}); // no such position
    EXPECT_EQ(art->paintColors()[0].color, "#201e1e");
    // Both queued writes to position 0 run here in call order, so the second one stays.
    scheduler->runDue();
    EXPECT_EQ(art->paintColors()[0].color, "#bbbbbb");
    EXPECT_EQ(art->paintColors().size(), 11);
}

TEST_F(AnimationModel, DialogFlagAndThumbnailList)
{
    art->setDownloadArtPercentage(100.0 / 9 * 5);
    EXPECT_EQ(art->downloadArtPercentage(), 56);
    // A half is rounded up: 2.5 becomes 3, not the even 2.
    art->setDownloadArtPercentage(2.5);
    EXPECT_EQ(art->downloadArtPercentage(), 3);

    art->setIsShowDownloadArtModal(true);
    EXPECT_EQ(art->downloadPercentage(), 0);
    const auto other = MyApp::to().eventHandler.subscribe([](const EventArgs &) {});
    const auto dialogs = MyApp::to().eventHandler.once([](const EventArgs &) {});
    art->setDownloadDialogWait(dialogs);
    art->setIsShowDownloadArtModal(false);
    // Hiding the dialog gives up its own wait and no other.
    EXPECT_FALSE(MyApp::to().eventHandler.isSubscribed(dialogs));
    EXPECT_TRUE(MyApp::to().eventHandler.isSubscribed(other));
    MyApp::to().eventHandler.clear();

    const ArtFrame a = frameWith({{0, 0, "#000001"}}), b = frameWith({{0, 0, "#000002"}});
    art->addDownloadFrameToList(a);
    art->addFrameToDownloadList(b);
    // Position 9 is past the end of a list of two, so the frame is appended: a, b, a.
    art->insertDownloadFrame(9, a);
    art->insertDownloadFrame(1, b);
    EXPECT_EQ(art->downloadFramesList(), FramesList({a, b, b, a}));
    // The last index is 3, so this removes nothing; only the next call shortens the list.
    art->removeDownloadFrameByIndex(4);
    art->removeDownloadFrameByIndex(0);
    EXPECT_EQ(art->downloadFramesCount(), 3);
    art->resetDownloadFramesList();
    EXPECT_TRUE(art->downloadFramesList().isEmpty());
}

TEST_F(AnimationModel, UploadProgressText)
{
    EXPECT_EQ(art->uploadProgressText(), "0%");
    art->setUploadPacketTotal(9);
    ArtController::to().uploadMessagesToSend = QStringList(8, "x");
    // Eight of nine packets still wait, so one ninth is done: 11.1 percent, shown as 12.
    EXPECT_EQ(art->uploadProgressText(), "12%");
    ArtController::to().uploadMessagesToSend.clear();
    EXPECT_EQ(art->uploadProgressText(), "100%");
}
