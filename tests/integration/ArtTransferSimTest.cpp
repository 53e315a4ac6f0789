// The art mode's transfers end to end: the application's USB link, reply
// parser, art and composer state on the real event loop, against the device
// simulator's animation memory on the virtual serial port.

#include "art/FrameCells.h"
#include "support/SimulatorFixture.h"

#include "art/ArtController.h"
#include "art/ArtDeviceTransfer.h"
#include "art/DownloadArtBoxState.h"
#include "composer/ComposerController.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace brenlow;
using namespace brenlow::test;

namespace {

class ArtTransferSim : public SimulatorFixture {
protected:
    void composed() override
    {
        art = &ArtController::to();
        composer = &ComposerController::to();
    }

    // Puts an animation into the editor, as a pupil would have drawn it.
    void draw(const FramesList &frames)
    {
        art->resetFramesList_zero();
        for (const ArtFrame &frame : frames)
            art->addFrameToFinishListByFrame(frame);
        art->setFrameIndexFocus(0);
    }

    bool upload()
    {
        transfer.sendAnimationToDevice();
        return waitUntil([&] { return !art->isOnUpload(); });
    }

    QString slotByte(int slot) const { return device->infoAnimationsMemory().mid(2 * slot, 2); }

    ArtController *art = nullptr;
    ComposerController *composer = nullptr;
    ArtDeviceTransfer transfer;
};

} // namespace

TEST_F(ArtTransferSim, AnAnimationGoesToTheDeviceAndComesBackWhole)
{
    // The memory map first.
    transfer.requestStatusAndMemoryIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return device->infoAnimationsMemory() == QString(60, '0'); }));

    // Three frames of five colours at 5 fps, with a melody.
    const FramesList drawn = {
        frameWith({{0, 0, "#dd2121"}, {1, 1, "#006d4e"}}),
        frameWith({{2, 2, "#569fa8"}, {15, 15, "#e7a900"}}),
        frameWith({{7, 8, "#dd2121"}, {8, 7, "#e7a900"}}),
    };
    draw(drawn);
    art->setTimerTime(5);
    composer->resetTonsList();
    composer->setVolume(0.7);
    composer->addTonsFromBits("010", "00111");
    composer->addTonsFromBits("011", "10001"); // a rest
    composer->addTonsFromBits("100", "01000");
    composer->updateComposerRate();
    const QList<Tone> melody = composer->tonsList();

    ASSERT_TRUE(upload());
    EXPECT_FALSE(art->uploadRefused());
    ASSERT_TRUE(waitUntil([&] { return slotByte(0) == "01"; })) << device->infoAnimationsMemory().toStdString();

    // A second animation takes the next slot.
    const FramesList second = {frameWith({{4, 4, "#fff9f3"}}), frameWith({{5, 5, "#fff9f3"}})};
    draw(second);
    ASSERT_TRUE(upload());
    ASSERT_TRUE(waitUntil([&] { return slotByte(1) == "01"; }));

    // The thumbnails, read from the device in slot order; the first reply comes
    // short and is asked for again.
    art->resetDownloadFramesList();
    ok("anim truncate");
    transfer.openDownloadArtModal();
    auto dialog = std::make_unique<DownloadArtBoxState>();
    ASSERT_TRUE(art->isDownloadMode());
    ASSERT_TRUE(waitUntil([&] { return !art->isDownloadMode(); }));
    EXPECT_EQ(art->downloadFramesList(), FramesList({drawn[0], second[0]}));
    EXPECT_EQ(simulator->number("count 77"), 3) << "the short thumbnail was asked for again";

    // Downloaded into a cleared editor, through a skipped and a repeated packet.
    art->resetFramesList();
    art->setTimerTime(12);
    composer->resetTonsList();
    composer->setVolume(0.4);
    ok("anim skip");
    ok("anim repeat");
    dialog->selectThumbnail(0);
    ASSERT_TRUE(dialog->isDownloadEnabled());
    dialog->downloadAnimation();
    ASSERT_TRUE(waitUntil([&] { return !art->isOnDownloadingSingle(); }));
    ASSERT_TRUE(waitUntil([&] { return art->paintColors()[3].color == "#e7a900"; }));
    EXPECT_EQ(art->framesListFinish(), drawn);
    EXPECT_GE(simulator->number("count 74"), 1) << "the skipped packet was asked for again";
    EXPECT_DOUBLE_EQ(art->timerTime(), 5);
    EXPECT_EQ(composer->tonsList(), melody);
    EXPECT_DOUBLE_EQ(composer->volume(), 0.7);
    EXPECT_EQ(art->tableColors(), QStringList({"#dd2121", "#000000", "#006d4e", "#569fa8", "#e7a900"}));
    const QStringList palette = {art->paintColors()[0].color, art->paintColors()[1].color,
                                 art->paintColors()[2].color, art->paintColors()[3].color,
                                 art->paintColors()[4].color};
    EXPECT_EQ(palette, QStringList({"#000000", "#006d4e", "#569fa8", "#e7a900", "#569fa8"}))
        << "colours 1 to 11 of the table; past its end the palette stays";
    EXPECT_FALSE(art->isShowDownloadArtModal()) << "the dialog closes with the download";

    // Delete the second animation: its thumbnail goes when the new map arrives.
    transfer.openDownloadArtModal();
    dialog = std::make_unique<DownloadArtBoxState>();
    dialog->selectThumbnail(1);
    dialog->deleteAnimation();
    ASSERT_TRUE(waitUntil([&] { return !art->isOnRemoveDownload(); }));
    EXPECT_EQ(slotByte(1), "00");
    EXPECT_EQ(art->downloadFramesList(), FramesList({drawn[0]}));

    // Clear all: the memory empties and the map says so.
    dialog->clearAll();
    EXPECT_FALSE(art->isShowDownloadArtModal());
    ASSERT_TRUE(waitUntil([&] { return device->infoAnimationsMemory() == QString(60, '0'); }));
    EXPECT_EQ(simulator->command("anim map"), "ok " + QString(60, '0'));
}

TEST_F(ArtTransferSim, ARefusedPacketEndsTheUpload)
{
    transfer.requestStatusAndMemoryIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return !device->infoAnimationsMemory().isEmpty(); }));
    draw({frameWith({{0, 0, "#dd2121"}})});
    ok("anim refuse");
    ASSERT_TRUE(upload());
    EXPECT_TRUE(art->uploadRefused());
    ASSERT_TRUE(waitUntil([&] { return simulator->number("count 70") >= 2; }));
    EXPECT_EQ(simulator->command("anim map"), "ok " + QString(60, '0'));
}

TEST_F(ArtTransferSim, AnUnplugEndsTheUploadInProgress)
{
    transfer.requestStatusAndMemoryIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return !device->infoAnimationsMemory().isEmpty() && !device->needGetResponse(); }));
    draw({frameWith({{0, 0, "#dd2121"}})});
    ok("silent on");
    transfer.sendAnimationToDevice();
    ASSERT_TRUE(art->isOnUpload());
    ASSERT_TRUE(waitUntil([&] { return count("71") >= 1; }));

    simulator->unplug();
    ASSERT_TRUE(waitUntil([&] { return device->deviceId().isEmpty() && !usb->isConnecting(); }));
    EXPECT_FALSE(art->isOnUpload());
    EXPECT_TRUE(art->uploadMessagesToSend.isEmpty());
    EXPECT_FALSE(device->needGetResponse());
}

TEST_F(ArtTransferSim, AnUnansweredUploadEndsAndTheNextOneGoesThrough)
{
    transfer.requestStatusAndMemoryIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return !device->infoAnimationsMemory().isEmpty() && !device->needGetResponse(); }));
    draw({frameWith({{0, 0, "#dd2121"}})});
    ok("silent on");
    // The first packet and its five resends go unanswered.
    ASSERT_TRUE(upload());
    EXPECT_TRUE(art->uploadRefused());
    EXPECT_EQ(count("71"), 6);

    ok("silent off");
    ASSERT_TRUE(waitUntil([&] { return !device->needGetResponse(); }));
    ASSERT_TRUE(upload());
    EXPECT_FALSE(art->uploadRefused());
    EXPECT_EQ(simulator->command("anim map").left(5), "ok 01");
}
