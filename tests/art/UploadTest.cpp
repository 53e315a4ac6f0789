/*
 * Drives animation and melody uploads against a simulated device link, with a scheduler that moves
 * time by hand. A test fills the animation list, starts the transfer, then plays the device by
 * pushing status replies and compares the packets written with the expected ones. Controllers,
 * link and scheduler are shared by the steps of a test, so order matters: sent packets have to be
 * taken or cleared before the next check, and time advanced in one step counts towards later
 * waits.
 */
#include "ArtFixture.h"

#include "art/ArtDeviceTransfer.h"
#include "composer/ComposerTransfer.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

// Only the corner cell differs from a blank frame, so frames can be told apart by one colour and
// each adds at most one entry beside the off colour.
ArtFrame frameWithCorner(const QString &colour)
{
    ArtFrame frame = ArtFrames::blankFrame();
    frame[0][0] = colour;
    return frame;
}

} // namespace

class Upload : public ArtFixture {
protected:
    // The reset has to leave the list empty: the first test loads exactly 60 frames after earlier
    // loads, and one leftover frame would break the limit.
    void useAnimation(const FramesList &frames)
    {
        art->resetFramesList_zero();
        for (const ArtFrame &frame : frames)
            art->addFrameToFinishListByFrame(frame);
    }

    ArtDeviceTransfer transfer;
};

TEST_F(Upload, RefusesTooManyFramesOrColoursBeforeSendingAnything)
{
    device->setInfoAnimationsMemory(mapWithUsed({}));
    useAnimation(FramesList(61, ArtFrames::blankFrame()));
    transfer.sendAnimationToDevice();

    // 256 colours in one frame, and the off colour of a blank one.
    ArtFrame colourful = ArtFrames::blankFrame();
    // Fills the grid row by row with #000001 to #000100 and skips #000000, so the blank second
    // frame brings the count to 257.
    for (int i = 0; i < 256; ++i)
        colourful[i / 16][i % 16] = QString("#%1").arg(i + 1, 6, 16, QChar('0'));
    useAnimation({colourful, ArtFrames::blankFrame()});
    transfer.sendAnimationToDevice();

    EXPECT_EQ(messages, QStringList({"can't upload more than 60 frames", "can't upload more than 256 colors"}));
    EXPECT_TRUE(link.written.isEmpty());
    EXPECT_FALSE(art->isOnUpload());

    // 60 frames and 256 colours are allowed.
    FramesList sixty(59, ArtFrames::blankFrame());
    sixty.prepend(colourful);
    // Replaces #000100, the last of the 256, with the off colour the blank frames use: 255 + 1 =
    // 256, exactly the limit.
    sixty[0][15][15] = "#000000";
    useAnimation(sixty);
    transfer.sendAnimationToDevice();
    EXPECT_EQ(art->tableColors().size(), 256);
    EXPECT_TRUE(art->isOnUpload());
    EXPECT_EQ(art->uploadPacketTotal(), 127);
}

TEST_F(Upload, WithoutAMapAsksForStatusAndMapAtMostEveryTwoSeconds)
{
    transfer.sendAnimationToDevice();
    EXPECT_EQ(messages, QStringList({"Reading device animation memory, try again."}));
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::GET_STATUS)})) << "the map once the status is answered";

    // Replies of another kind end each wait and bring neither.
    const QString timeReply = reply("6d", QString(12, '0'));
    parser->pushBuffer(timeReply);
    scheduler->runDue();
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::INFO_ANIMATIONS_MEMORY)}));
    parser->pushBuffer(timeReply);
    scheduler->advance(1999);
    EXPECT_TRUE(takeSent().isEmpty());
    transfer.requestStatusAndMemoryIfNeeded();
    EXPECT_TRUE(takeSent().isEmpty()) << "not again within two seconds";
    // Completes 1999 + 1 = 2000 ms since the first request, the earliest moment another is
    // allowed.
    scheduler->advance(1);
    transfer.requestStatusAndMemoryIfNeeded();
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::GET_STATUS)})) << "asked again, the map after it";

    // The status comes, then the map is asked for; its reply is lost.
    pushStatus("00", "00");
    scheduler->runDue();
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::INFO_ANIMATIONS_MEMORY)}));
    scheduler->advance(2400);
    takeSent(); // the map's resends

    // Once the status has come, only the map is missing.
    transfer.requestStatusAndMemoryIfNeeded();
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::INFO_ANIMATIONS_MEMORY)}));

    // A full memory has no free slot either.
    device->stopResponseTimer();
    device->setInfoAnimationsMemory(QString(60, '1'));
    transfer.sendAnimationToDevice();
    // The second message is the one this attempt adds to the first from the start of the test.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_FALSE(art->isOnUpload());

    // Nothing is asked for without a device.
    device->setInfoAnimationsMemory(QString());
    device->setDevice(QString(), QString(), QString());
    // Goes well past the two seconds, so the silence comes from the missing device and not from
    // the interval.
    scheduler->advance(5000);
    transfer.requestStatusAndMemoryIfNeeded();
    EXPECT_TRUE(link.written.isEmpty());
}

TEST_F(Upload, StatusRepliesPaceThePacketsAndTheEndAddsTheThumbnailInSlotOrder)
{
    // Slots 0 and 2 used, both thumbnails read: the upload takes slot 1.
    device->setInfoAnimationsMemory(mapWithUsed({0, 2}));
    art->addDownloadFrameToList(frameWithCorner("#000001"));
    art->addDownloadFrameToList(frameWithCorner("#000002"));
    const ArtFrame frame = frameWithCorner("#dd2121");
    useAnimation({frame});
    art->setTimerTime(25);
    composer->addTonsFromBits("010", "00001"); // C of 4
    composer->setVolume(0.7);

    transfer.sendAnimationToDevice();
    EXPECT_TRUE(art->isOnUpload());
    EXPECT_EQ(art->tableColors(), QStringList({"#dd2121", "#000000"}));
    // The melody is two bytes plus 126 filler bytes, 128 in all, and "01" is the free slot.
    const QStringList expected = AnimationPackets::buildAnimationPackets(
        "01", {frame}, art->tableColors(), 25, "0441" + QString("ff").repeated(126));
    ASSERT_EQ(expected.size(), 9);
    EXPECT_EQ(takeSent(), QStringList({expected[0]}));
    // One packet of nine is 11.1 percent, and the text is expected to read 12%.
    EXPECT_EQ(art->uploadProgressText(), "12%");
    EXPECT_TRUE(resentAfter(1000));
    // Without a reply the same packet goes out again; the queue doesn't move on.
    EXPECT_EQ(link.written, QStringList({expected[0]}));

    // Each accepting reply releases exactly one packet, so eight replies bring out packets 1 to 8.
    for (int i = 1; i < 9; ++i) {
        link.written.clear();
        pushStatus("71", "01");
        EXPECT_EQ(link.written, QStringList({expected[i]})) << i;
    }
    EXPECT_EQ(art->uploadProgressText(), "100%");
    // All nine are written, yet the upload stays open until the ninth is acknowledged.
    EXPECT_TRUE(art->isOnUpload());

    // The device accepts the last packet.
    link.written.clear();
    pushStatus("71", "01");
    EXPECT_FALSE(art->isOnUpload());
    EXPECT_TRUE(MyApp::to().eventUploadAnimationHandler.isEmpty());
    // The new frame lands at index 1, between the thumbnails of slots 0 and 2, rather than at the
    // end.
    EXPECT_EQ(art->downloadFramesList(),
              FramesList({frameWithCorner("#000001"), frame, frameWithCorner("#000002")}));
    EXPECT_EQ(link.written, QStringList({frameOf(Command::GET_STATUS)})) << "the map once the status is answered";
    link.written.clear();
    pushStatus("00", "01");
    scheduler->runDue();
    EXPECT_EQ(link.written, QStringList({frameOf(Command::INFO_ANIMATIONS_MEMORY)}));
    EXPECT_TRUE(resentAfter(500));
}

TEST_F(Upload, ARefusedPacketEndsTheUploadAndAnIncompleteThumbnailListIsLeftAlone)
{
    device->setInfoAnimationsMemory(mapWithUsed({0, 1}));
    art->addDownloadFrameToList(frameWithCorner("#000001")); // one of two read
    transfer.sendAnimationToDevice();
    // Accepts the first packet, so the refusal below hits the second, in mid-upload.
    pushStatus("71", "01");
    link.written.clear();

    pushStatus("71", "00");
    EXPECT_FALSE(art->isOnUpload());
    EXPECT_TRUE(art->uploadRefused());
    EXPECT_EQ(art->downloadFramesCount(), 1);
    EXPECT_EQ(link.written, QStringList({frameOf(Command::GET_STATUS)}));

    // The next upload starts afresh.
    transfer.sendAnimationToDevice();
    EXPECT_FALSE(art->uploadRefused());
    // Nine packets less the one sent at once; leftovers of the refused run would make the queue
    // longer.
    EXPECT_EQ(ArtController::to().uploadMessagesToSend.size(), 8);
}

TEST_F(Upload, MelodyAloneIsOnePacketCompletedByTheNextStatusReply)
{
    composer->addTonsFromBits("010", "00001"); // C of 4
    ComposerTransfer::uploadComposer();
    const QString packet = "471471" "80000000" "01" "41" + QString("ff").repeated(126);
    EXPECT_EQ(takeSent(), QStringList({*SenderParser::withChecksum(packet)}));
    EXPECT_TRUE(composer->isOnUpload());
    EXPECT_EQ(composer->presentUpload(), 0);
    EXPECT_TRUE(resentAfter(500));

    // No upload acknowledgement is needed here: a plain status reply takes the progress from 0 to
    // 100.
    pushStatus("00", "00");
    EXPECT_EQ(composer->presentUpload(), 100);
    EXPECT_TRUE(composer->isOnUpload());
    EXPECT_TRUE(MyApp::to().eventUploadComposerHandler.isEmpty());
    // The upload flag outlasts the reply by 50 ms, checked on both sides as 49 + 1, although the
    // handler is already gone.
    scheduler->advance(49);
    EXPECT_TRUE(composer->isOnUpload());
    scheduler->advance(1);
    EXPECT_FALSE(composer->isOnUpload());
}
