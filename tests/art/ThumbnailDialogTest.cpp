#include "ArtFixture.h"

#include "art/ArtDeviceTransfer.h"
#include "art/DownloadArtBoxState.h"
#include "device/SendPath.h"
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
// The slot is asked for again at once, or, for a copy that stops, once it has
// stopped for the time any reply still arriving is given; the whole copy that
// answers is the tile, and a late second copy adds nothing.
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
        // A copy that had begun is given up once it stopped for as long as
        // any reply still arriving.
        {"cut short inside its last packet, then silent", whole.left(2000), ResponseParser::kStalledReplyMs},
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

// The response timer asks again for a thumbnail that does not come; when
// another reply has ended its wait, the dialog's watchdog does, 4 s on.
TEST_F(ThumbnailDialog, WatchdogAsksAgainForAThumbnailWhoseWaitAnotherReplyEnded)
{
    device->setInfoAnimationsMemory(mapWithUsed({0, 1}));
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;
    link.written.clear();
    scheduler->advance(4000); // the response timer's resends at 1.5 s and 3 s; at 4 s the watchdog leaves it to them
    EXPECT_EQ(link.written, QStringList(2, thumbnailRequest("00")));
    pushStatus("00", "00"); // ends the wait
    link.written.clear();
    scheduler->advance(3999);
    EXPECT_TRUE(link.written.isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(link.written, QStringList({thumbnailRequest("00")})) << "asked again by the watchdog";
    EXPECT_TRUE(resentAfter(Helpers::kDefaultResponseTimerMs)) << "and waited for";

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
    EXPECT_EQ(link.written.count(frameOf(Command::DOWNLOADING_TERMINATE)), 1) << "once for its 8 packets";
    pushStatus("48", "00");
    EXPECT_TRUE(dialog.isClearAllEnabled());
}

namespace {

// Counts the thumbnail requests of a slot written from now on.
int requestsOf(const QStringList &written, const QString &slot)
{
    return int(written.count(thumbnailRequest(slot)));
}

} // namespace

// A copy that stops partway, then (its rest lost) a copy whose packet 0 is
// lost, then damaged copies: one request for each broken copy, counted
// together up to the slot's limit, so the whole copy that then comes is
// still the tile. A copy that stops is asked for again once it has been
// silent kStalledReplyMs, not sooner.
TEST_F(ThumbnailDialog, EachBrokenCopyIsAskedForOnceAndCountedForItsSlot)
{
    device->setInfoAnimationsMemory(mapWithUsed({2, 4}));
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;
    ASSERT_EQ(takeSent(), QStringList({thumbnailRequest("02")}));
    const ArtFrame red = frameWithCorner("#dd2121");
    const QString whole = thumbnailOf("02", red);

    parser->pushBuffer(whole.left(5 * 272)); // packets 0 to 4, then silence
    scheduler->advance(ResponseParser::kStalledReplyMs - 1);
    EXPECT_TRUE(link.written.isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("02")}));

    parser->pushBuffer(whole.mid(272)); // the answer, packet 0 lost
    EXPECT_TRUE(link.written.isEmpty()) << "passed over while the rest of the copy before may come";
    scheduler->advance(1500);
    EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("02")})) << "asked for once it stopped";

    // Three more broken copies: the slot's fifth ask is the last one.
    for (int n = 0; n < ThumbnailAssembler::kMaxAskedAgain - 2; ++n) {
        parser->pushBuffer(badChecksum(whole.left(272)) + whole.mid(272));
        EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("02")})) << n;
    }
    parser->pushBuffer(whole);
    EXPECT_EQ(takeSent(), QStringList({thumbnailRequest("04")}));
    EXPECT_EQ(art->downloadFramesList(), FramesList({red}));
    EXPECT_FALSE(art->isDownloadFrameUnread(0));
    scheduler->advance(20'000);
    EXPECT_EQ(requestsOf(takeSent(), "02"), 0);
}

// A slot whose copies keep stopping partway, each ask answered by another
// cut copy: the response timer's resends and the watchdog's asks count with
// the broken copies, so it is asked for again kMaxAskedAgain times in all,
// then said unreadable, and the next slot is read; nothing asks for it later.
TEST_F(ThumbnailDialog, AThumbnailThatKeepsStoppingIsAskedForABoundedNumberOfTimes)
{
    device->setInfoAnimationsMemory(mapWithUsed({2, 4}));
    transfer.openDownloadArtModal();
    {
        DownloadArtBoxState dialog;
        const QString cut = thumbnailOf("02", frameWithCorner("#dd2121")).left(3 * 272 + 100);
        QStringList written = takeSent();
        int asked = 0;
        while (requestsOf(written, "04") == 0 && scheduler->now() < 120'000) {
            if (requestsOf(written, "02") > 0) {
                asked += requestsOf(written, "02");
                parser->pushBuffer(cut);
            }
            scheduler->advance(100);
            written = takeSent();
        }
        EXPECT_EQ(asked, 1 + ThumbnailAssembler::kMaxAskedAgain);
        ASSERT_EQ(requestsOf(written, "04"), 1);
        ASSERT_EQ(art->downloadFramesCount(), 1);
        EXPECT_TRUE(art->isDownloadFrameUnread(0));
        const ArtFrame green = frameWithCorner("#006d4e");
        parser->pushBuffer(thumbnailOf("04", green));
        EXPECT_FALSE(art->isDownloadMode());
        EXPECT_EQ(art->downloadFramesList().value(1), green);
        scheduler->advance(60'000);
        EXPECT_EQ(requestsOf(takeSent(), "02"), 0);
        art->setIsShowDownloadArtModal(false);
    }

    // Silent from the start: the response timer's resends alone, bounded alike.
    transfer.openDownloadArtModal();
    DownloadArtBoxState again;
    scheduler->advance(60'000);
    const QStringList written = takeSent();
    EXPECT_EQ(requestsOf(written, "02"), 1 + ThumbnailAssembler::kMaxAskedAgain);
    EXPECT_EQ(requestsOf(written, "04"), 1 + ThumbnailAssembler::kMaxAskedAgain);
    EXPECT_FALSE(art->isDownloadMode());
    EXPECT_TRUE(art->isDownloadFrameUnread(0));
    EXPECT_TRUE(art->isDownloadFrameUnread(1));
}

// A copy arriving at the link's slow pace pauses 4.5 s halfway: it is asked
// for again once (the pause outlasts a reply's given time), not at every
// period of the pause; its rest and the answer then come, and nothing more is
// asked.
TEST_F(ThumbnailDialog, APauseOfASlowCopyAsksForItOnce)
{
    device->setInfoAnimationsMemory(mapWithUsed({2}));
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;
    ASSERT_EQ(takeSent(), QStringList({thumbnailRequest("02")}));
    const ArtFrame red = frameWithCorner("#dd2121");
    const QString whole = thumbnailOf("02", red);
    // 10 characters every 80 ms: a copy takes about 17 s.
    const auto slowly = [&](const QString &text) {
        for (qsizetype at = 0; at < text.size(); at += 10) {
            parser->pushBuffer(text.mid(at, 10));
            scheduler->advance(80);
        }
    };
    slowly(whole.left(1000));
    EXPECT_TRUE(link.written.isEmpty()) << "a slow copy is waited for";
    scheduler->advance(4500);
    slowly(whole.mid(1000));
    slowly(whole);
    EXPECT_EQ(requestsOf(takeSent(), "02"), 1);
    EXPECT_FALSE(art->isDownloadMode());
    EXPECT_EQ(art->downloadFramesList(), FramesList({red}));
    scheduler->advance(20'000);
    EXPECT_TRUE(link.written.isEmpty());
}

// The dialog closed while a copy is halfway (its rest lost): no copy is
// awaited any more, so text that keeps coming (stray bytes) holds no resend
// back: the request still pending is resent at its period, as after Stop.
TEST_F(ThumbnailDialog, ClosingMidCopyLeavesNoCopyAwaited)
{
    device->setInfoAnimationsMemory(mapWithUsed({0, 1}));
    transfer.openDownloadArtModal();
    DownloadArtBoxState dialog;
    parser->pushBuffer(thumbnailOf("00", frameWithCorner("#dd2121")).left(3 * 272));
    dialog.close();
    link.written.clear();
    for (int t = 0; t < 20; ++t) {
        parser->pushBuffer("0a0b0c");
        scheduler->advance(500);
    }
    EXPECT_EQ(link.written, QStringList(5, thumbnailRequest("00")));
}

// Late copies of a thumbnail (the device answered a request twice) that come
// after the reading: dropped alone. Read to its end, nothing is told to the
// device, and the download the user started meanwhile goes on: its reply
// behind the late copy is read, its wait still runs. Stopped by the user,
// the device is told to end the transfer when nothing else runs; with the
// user's download waiting, the reading's end is taken as settled instead.
TEST_F(ThumbnailDialog, LateCopiesAfterTheReadingCutNoTransferTheUserStarts)
{
    const ArtFrame red = frameWithCorner("#dd2121");
    const QStringList packets =
        AnimationPackets::buildAnimationPackets("02", {red}, {"#000000", "#dd2121"}, 5, QString());
    const QString whole = thumbnailReply(packets);
    const QString readRequest = frameOf(Command::READ_ANIMATION_FROM_VELMORA, "02");
    const QString next = frameOf(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA);
    const QString terminate = frameOf(Command::DOWNLOADING_TERMINATE);

    device->setInfoAnimationsMemory(mapWithUsed({2}));
    transfer.openDownloadArtModal();
    {
        DownloadArtBoxState dialog;
        parser->pushBuffer(whole);
        ASSERT_FALSE(art->isDownloadMode());
        dialog.selectThumbnail(0);
        takeSent();
        dialog.downloadAnimation();
        EXPECT_EQ(takeSent(), QStringList({readRequest}));
        parser->pushBuffer(whole + downloadReplyOf(packets[0]));
        EXPECT_EQ(takeSent(), QStringList({next})) << "the packet behind the late copy is read";
        EXPECT_TRUE(resentAfter(1000)) << "the download's wait still runs";
        EXPECT_FALSE(link.written.contains(terminate));
        EXPECT_TRUE(art->isOnDownloadingSingle());
        dialog.close();
        scheduler->advance(60'000);
    }

    // Stopped while the second slot is read; the user downloads the first.
    art->setNeedTerminateDownload(false);
    device->setInfoAnimationsMemory(mapWithUsed({2, 4}));
    transfer.openDownloadArtModal();
    DownloadArtBoxState stopped;
    parser->pushBuffer(whole);
    ASSERT_EQ(art->currentDownloadIndex(), "04");
    stopped.stop();
    stopped.selectThumbnail(0);
    takeSent();
    stopped.downloadAnimation();
    EXPECT_TRUE(link.written.isEmpty()) << "in turn, behind the thumbnail awaited";
    parser->pushBuffer(thumbnailOf("04", red));
    scheduler->advance(0);
    EXPECT_EQ(takeSent(), QStringList({readRequest})) << "no ending of the device's transfer before it";
    EXPECT_FALSE(art->needTerminateDownload());
    parser->pushBuffer(downloadReplyOf(packets[0]));
    EXPECT_EQ(takeSent(), QStringList({next}));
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
