#include "ArtFixture.h"

#include "art/ArtDeviceTransfer.h"
#include "art/DownloadArtBoxState.h"
#include "protocol/ThumbnailAssembler.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

QString thumbnailRequest(const QString &slot) { return Command::frame(Command::READ_ANIMATION_THUMBNAILS, slot); }

QString badChecksum(QString frame)
{
    frame[frame.size() - 1] = frame.back() == '0' ? '1' : '0';
    return frame;
}

ArtFrame frameWithCorner(const QString &colour)
{
    ArtFrame frame = ArtFrames::blankFrame();
    frame[0][0] = colour;
    return frame;
}

// The thumbnail reply of a slot holding a one-frame animation of that frame.
QString thumbnailOf(const QString &slot, const ArtFrame &frame)
{
    const QStringList table = {"#000000", frame[0][0]};
    return thumbnailReply(
        AnimationPackets::buildAnimationPackets(slot, {frame}, table, 5, QString()));
}

} // namespace

class ThumbnailDialog : public ArtFixture {
protected:
    ArtDeviceTransfer transfer;
};

TEST_F(ThumbnailDialog, ReadsTheUsedSlotsInOrderAndMapsTilesToThem)
{
    device->setInfoAnimationsMemory(mapWithUsed({0, 3, 0x1d}));
    art->addDownloadFrameToList(ArtFrames::blankFrame()); // stale
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;
    EXPECT_TRUE(art->isShowDownloadArtModal());
    EXPECT_TRUE(art->isDownloadMode());
    EXPECT_EQ(art->downloadFramesCount(), 0);
    EXPECT_EQ(art->currentDownloadIndex(), "00");
    EXPECT_EQ(takeSent(), QStringList({"471477002e"}));
    EXPECT_TRUE(resentAfter(1500));
    EXPECT_FALSE(dialog.isClearAllEnabled());
    EXPECT_EQ(dialog.progressText(), "1 " + translate("from") + " 3");

    const ArtFrame a = frameWithCorner("#dd2121"), b = frameWithCorner("#006d4e"), c = frameWithCorner("#569fa8");
    link.written.clear();
    parser->pushBuffer(thumbnailOf("00", a));
    EXPECT_EQ(takeSent(), QStringList({"471477032b"}));
    EXPECT_EQ(art->currentDownloadIndex(), "03");
    EXPECT_EQ(dialog.progressText(), "2 " + translate("from") + " 3");
    dialog.selectThumbnail(0); // not while reading
    EXPECT_EQ(dialog.selectedIndex(), -1);

    parser->pushBuffer(thumbnailOf("03", b));
    EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("1d")}));
    parser->pushBuffer(thumbnailOf("1d", c));
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_FALSE(art->isDownloadMode());
    EXPECT_EQ(art->downloadFramesList(), FramesList({a, b, c}));

    dialog.selectThumbnail(1);
    EXPECT_EQ(dialog.selectedSlot(), "03");
    EXPECT_TRUE(dialog.isDownloadEnabled());
    EXPECT_TRUE(dialog.isClearAllEnabled());
}

TEST_F(ThumbnailDialog, OpeningWithEveryThumbnailReadSendsNothing)
{
    device->setInfoAnimationsMemory(mapWithUsed({0, 1, 2}));
    for (int i = 0; i < 3; ++i)
        art->addDownloadFrameToList(ArtFrames::blankFrame());
    transfer.openDownloadArtModal();
    EXPECT_TRUE(art->isShowDownloadArtModal());
    EXPECT_FALSE(art->isDownloadMode());
    EXPECT_TRUE(link.written.isEmpty());

    art->setIsShowDownloadArtModal(false);
    art->removeDownloadFrameByIndex(2);
    transfer.openDownloadArtModal();
    EXPECT_TRUE(art->isDownloadMode());
    EXPECT_EQ(art->downloadFramesCount(), 0);
    EXPECT_EQ(link.written, QStringList({thumbnailRequest("00")}));
}

TEST_F(ThumbnailDialog, NoMapOrAnEmptyMemoryKeepsTheDialogClosed)
{
    transfer.openDownloadArtModal();
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::GET_STATUS)})) << "the map once the status is answered";
    device->setInfoAnimationsMemory(mapWithUsed({}));
    transfer.openDownloadArtModal();
    EXPECT_EQ(messages,
              QStringList({"Reading device animation memory, try again.", "No animations found on the device."}));
    EXPECT_FALSE(art->isShowDownloadArtModal());
    EXPECT_FALSE(art->isDownloadMode());
}

// Thumbnails that the link repeats, damages, adds bytes to or cuts short
// (8 packets, each a frame with its own checksum): nothing is shown of them.
// The slot is asked for again at once, or, for a copy that stops, a period
// after its last character; the whole copy that answers is the tile, and a
// late second copy adds nothing.
TEST_F(ThumbnailDialog, BrokenThumbnailsAreAskedAgainAndNeverShown)
{
    const ArtFrame red = frameWithCorner("#dd2121");
    const QString whole = thumbnailOf("02", red);
    const auto packet = [&](int k) { return whole.mid(272 * k, 272); };
    const struct {
        const char *label;
        QString broken;
        int askedAfterMs; // 0: at once
    } cases[] = {
        {"a packet repeated", packet(0) + packet(1) + whole.mid(272), 0},
        {"its first three packets each twice",
         packet(0) + packet(0) + packet(1) + packet(1) + packet(2) + packet(2) + whole.mid(3 * 272), 0},
        {"a packet with a bad checksum", whole.left(3 * 272) + badChecksum(packet(3)) + whole.mid(4 * 272), 0},
        {"bytes inserted inside a packet", whole.left(600) + "0a0b" + whole.mid(600), 0},
        {"a packet missing", whole.left(5 * 272) + whole.mid(6 * 272), 0},
        {"cut short inside its last packet, then silent", whole.left(2000), 1500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        device->setInfoAnimationsMemory(mapWithUsed({2, 4}));
        art->resetDownloadFramesList();
        transfer.openDownloadArtModal();
        ASSERT_EQ(takeSent(), QStringList({thumbnailRequest("02")}));

        parser->pushBuffer(c.broken);
        if (c.askedAfterMs > 0) {
            EXPECT_TRUE(takeSent().isEmpty());
            scheduler->advance(c.askedAfterMs - 1);
            EXPECT_TRUE(takeSent().isEmpty()) << "not before a period of silence";
            scheduler->advance(1);
        }
        EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("02")}));
        EXPECT_EQ(art->downloadFramesCount(), 0);
        EXPECT_EQ(art->currentDownloadIndex(), "02");

        parser->pushBuffer(whole);
        EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("04")}));
        EXPECT_EQ(art->downloadFramesList(), FramesList({red}));
        // A late second answer for slot 2, after its request was sent again.
        parser->pushBuffer(whole);
        EXPECT_TRUE(takeSent().isEmpty());
        EXPECT_EQ(art->downloadFramesCount(), 1);
        EXPECT_EQ(art->currentDownloadIndex(), "04");
        parser->pushBuffer(thumbnailOf("04", red));
        EXPECT_FALSE(art->isDownloadMode());
        art->setIsShowDownloadArtModal(false);
    }
}

// A slot whose copies keep coming broken is asked for again after each, up
// to its resends; then its tile says it could not be read (a blank frame, no
// picture made up), the next slot is read, and the next opening reads them
// all again.
TEST_F(ThumbnailDialog, AThumbnailBrokenAfterItsResendsIsSaidUnreadable)
{
    device->setInfoAnimationsMemory(mapWithUsed({2, 4}));
    transfer.openDownloadArtModal();
    ASSERT_EQ(takeSent(), QStringList({thumbnailRequest("02")}));
    const ArtFrame green = frameWithCorner("#006d4e");
    const QString whole = thumbnailOf("02", frameWithCorner("#dd2121"));
    const QString damaged = badChecksum(whole.left(272)) + whole.mid(272);
    for (int n = 0; n < ThumbnailAssembler::kMaxAskedAgain; ++n) {
        parser->pushBuffer(damaged);
        ASSERT_EQ(takeSent(), QStringList({thumbnailRequest("02")})) << n;
    }
    EXPECT_EQ(art->downloadFramesCount(), 0);
    parser->pushBuffer(damaged);
    EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("04")}));
    ASSERT_EQ(art->downloadFramesCount(), 1);
    EXPECT_TRUE(art->isDownloadFrameUnread(0));
    EXPECT_EQ(art->downloadFramesList().value(0), ArtFrames::blankFrame());

    parser->pushBuffer(thumbnailOf("04", green));
    EXPECT_FALSE(art->isDownloadMode());
    EXPECT_EQ(art->downloadFramesList().value(1), green);
    EXPECT_FALSE(art->isDownloadFrameUnread(1));

    art->setIsShowDownloadArtModal(false);
    transfer.openDownloadArtModal();
    EXPECT_TRUE(art->isDownloadMode()) << "a list with an unreadable tile is read again";
    EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("02")}));
}

TEST_F(ThumbnailDialog, WatchdogAsksAgainForAThumbnailThatDoesNotArrive)
{
    device->setInfoAnimationsMemory(mapWithUsed({0, 1}));
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;
    link.written.clear();
    scheduler->advance(3999); // the response timer's resends at 1.5 s and 3 s
    EXPECT_EQ(link.written.size(), 2);
    scheduler->advance(1);
    EXPECT_EQ(link.written, QStringList(3, thumbnailRequest("00")));

    // Stop: the reading ends, the thumbnails so far stay, Clear all waits for
    // the device's confirmation.
    parser->pushBuffer(thumbnailOf("00", frameWithCorner("#dd2121")));
    dialog.stop();
    EXPECT_FALSE(art->isDownloadMode());
    EXPECT_TRUE(art->needTerminateDownload());
    EXPECT_EQ(art->downloadFramesCount(), 1);
    EXPECT_FALSE(dialog.isClearAllEnabled());
    link.written.clear();
    scheduler->advance(8000);
    EXPECT_EQ(link.written.size(), 5); // the response timer's resends only, no watchdog
    parser->pushBuffer(thumbnailOf("01", frameWithCorner("#dd2121")));
    EXPECT_EQ(link.written.last(), frameOf(Command::DOWNLOADING_TERMINATE));
    pushStatus("48", "00");
    EXPECT_TRUE(dialog.isClearAllEnabled());
}

TEST_F(ThumbnailDialog, ClosingDuringTheReadingDropsTheIncompleteList)
{
    device->setInfoAnimationsMemory(mapWithUsed({0, 1}));
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;
    parser->pushBuffer(thumbnailOf("00", frameWithCorner("#dd2121")));
    dialog.close();
    EXPECT_FALSE(art->isShowDownloadArtModal());
    EXPECT_FALSE(art->isDownloadMode());
    EXPECT_TRUE(art->needTerminateDownload());
    EXPECT_EQ(art->downloadFramesCount(), 0);
}

TEST_F(ThumbnailDialog, DeleteRemovesTheThumbnailWhenTheNewMapArrives)
{
    device->setInfoAnimationsMemory(mapWithUsed({0, 3}));
    const ArtFrame a = frameWithCorner("#000001"), b = frameWithCorner("#000002");
    art->addDownloadFrameToList(a);
    art->addDownloadFrameToList(b);
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;

    dialog.deleteAnimation(); // nothing selected
    dialog.downloadAnimation();
    EXPECT_TRUE(link.written.isEmpty());

    dialog.selectThumbnail(0);
    dialog.deleteAnimation();
    EXPECT_TRUE(art->isOnRemoveDownload());
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::DELETE_ANIMATION, "00")}));
    EXPECT_TRUE(resentAfter(400));

    pushMap(mapWithUsed({3}));
    EXPECT_FALSE(art->isOnRemoveDownload());
    EXPECT_EQ(art->downloadFramesList(), FramesList{b});
    EXPECT_EQ(dialog.selectedIndex(), -1);
    EXPECT_TRUE(MyApp::to().eventHandler.isEmpty());

    // Closing while a delete waits gives the removal up.
    dialog.selectThumbnail(0);
    dialog.deleteAnimation();
    dialog.close();
    EXPECT_FALSE(art->isOnRemoveDownload());
    EXPECT_TRUE(MyApp::to().eventHandler.isEmpty());
    pushMap(mapWithUsed({}));
    EXPECT_EQ(art->downloadFramesCount(), 1);
}

TEST_F(ThumbnailDialog, ClearAllEmptiesTheMemoryWithoutResendAndCloses)
{
    device->setInfoAnimationsMemory(mapWithUsed({0}));
    art->addDownloadFrameToList(ArtFrames::blankFrame());
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;
    dialog.clearAll();
    EXPECT_EQ(takeSent(), QStringList({"4714980d"}));
    EXPECT_EQ(art->downloadFramesCount(), 0);
    EXPECT_FALSE(art->isOnRemoveDownload());
    EXPECT_FALSE(art->isShowDownloadArtModal());
    scheduler->advance(5000);
    EXPECT_TRUE(link.written.isEmpty());
    // The device's status event "98" asks for the new map.
    pushStatus("98", "00");
    EXPECT_EQ(link.written, QStringList({frameOf(Command::INFO_ANIMATIONS_MEMORY)}));
}

TEST(ClearAllButton, WidthByLanguage)
{
    const std::tuple<const char *, const char *, int> cases[] = {
        {"pl", "Wyczysc wszystko", 248}, {"fr", "Tout effacer", 190}, {"en", "Clear all", 153},
        {"he", "abcd", 88},              {"da", "abcd", 88},          {"cs", "abcd", 72},
        {"ar", "abcd", 76},              {"de", "abcd", 68},
    };
    for (const auto &[language, text, width] : cases)
        EXPECT_EQ(DownloadArtBoxState::getClearAllBtnWidthSize(language, text), width) << language;
}
