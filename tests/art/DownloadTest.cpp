/*
 * Plays the device's side of an animation or melody download packet by packet and checks what the
 * editor and the composer hold afterwards. Each test starts the download from the dialog, feeds
 * replies through the parser, reads back the commands sent in answer, and then advances virtual
 * time. That last step matters: the final packet only completes the transfer, and the frames and
 * tones are replaced within the next 60 ms. The tests also cover repeated, missing, damaged and
 * late packets, and a dialog closed midway.
 */
#include "ArtFixture.h"

#include "art/DownloadArtBoxState.h"
#include "composer/ComposerTransfer.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

// The request expected after an accepted packet, as long as more packets are to come.
const QString kNext = Command::frame(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA);

// Two frames of three colours at 7 fps with a melody, as an upload to slot 5
// writes them.
struct StoredAnimation {
    FramesList frames;
    // Cells are sent as indexes into this table, so its order matters: index 0 is #000000, the
    // colour of an unlit cell.
    QStringList table{"#000000", "#dd2121", "#006d4e", "#569fa8"};
    QStringList packets;

    StoredAnimation()
    {
        ArtFrame first = ArtFrames::blankFrame(), second = ArtFrames::blankFrame();
        first[0][1] = "#dd2121";
        first[15][15] = "#006d4e";
        second[7][8] = "#569fa8";
        frames = {first, second};
        // Volume 0.7; C of 4, rest of 6, D# of 16.
        const QString sound = "04" "41" "91" "f0" + QString("ff").repeated(124);
        // Two frames give 11 packets: six for the colours, two for each frame and one for the
        // melody. The same count gives 7 for no frames.
        packets = AnimationPackets::buildAnimationPackets("05", frames, table, 7, sound);
    }
};

} // namespace

// Starts with slot 5 as the one used slot, so thumbnail 0 stands for slot 5 and the request
// carries "05". The editor holds one blank frame and the composer one tone, {7, 16}; tests that
// expect nothing to load check for exactly these.
class Download : public ArtFixture {
protected:
    Download()
    {
        device->setInfoAnimationsMemory(mapWithUsed({5}));
        art->addDownloadFrameToList(ArtFrames::blankFrame());
        art->setIsShowDownloadArtModal(true);
        dialog = std::make_unique<DownloadArtBoxState>();
        dialog->selectThumbnail(0);
        composer->addTonsFromBits("111", "00010"); // a melody the download replaces
    }

    // Packets are built in upload form, so they are turned into the device's reply form before the
    // parser gets them.
    void push(const QString &packet) { parser->pushBuffer(downloadReplyOf(packet)); }

    // Held by pointer so that a test can put a fresh dialog in place of a closed one.
    std::unique_ptr<DownloadArtBoxState> dialog;
};

TEST_F(Download, PacketsAreAskedForOneByOneAndDecodedIntoTheEditorAndTheComposer)
{
    const StoredAnimation stored;
    ASSERT_EQ(stored.packets.size(), 11);
    dialog->downloadAnimation();
    EXPECT_TRUE(art->isOnDownloadingSingle());
    EXPECT_FALSE(dialog->isDownloadEnabled());
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::READ_ANIMATION_FROM_VELMORA, "05")}));

    // The last packet is left out, because it must not be answered with another request. Progress
    // counts from the packet number, so packet 0 shows 0 and packet 9 shows qRound(81.8) = 82.
    for (int b = 0; b < 10; ++b) {
        push(stored.packets[b]);
        EXPECT_EQ(takeSent(), QStringList({kNext})) << b;
        EXPECT_EQ(art->downloadArtPercentage(), qRound(100.0 / 11 * b)) << b;
    }
    EXPECT_TRUE(resentAfter(1000)); // the next packet is asked for again, as a resend
    // Drops the resend just provoked, so that the empty check after the last packet sees only what
    // that packet causes.
    link.written.clear();
    push(stored.packets[10]);
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_EQ(art->downloadArtPercentage(), 100);
    EXPECT_EQ(art->framesListFinish().size(), 1); // not yet replaced

    // Loading is scheduled, not done inside the parser call, so time has to pass before the lists
    // change.
    scheduler->advance(60);
    EXPECT_EQ(art->framesListFinish(), stored.frames);
    EXPECT_EQ(art->framesList1(), stored.frames);
    // The device stores only finished frames. They land in layer 1, and layer 3 gets as many blank
    // frames so that the lists stay equally long.
    EXPECT_EQ(art->framesList3(), FramesList(2, ArtFrames::blankFrame()));
    EXPECT_EQ(art->tableColors(), stored.table);
    // The speed travels as a whole period, 100 / 7 rounded to 14, so it comes back as about 7.14
    // and not as 7.
    EXPECT_DOUBLE_EQ(art->timerTime(), 100.0 / 14); // period 14 of 7 fps
    EXPECT_EQ(art->frameIndexFocus(), 0);
    EXPECT_EQ(art->drawList(), stored.frames[0]);
    // The upper three bits of a note byte give the length and the lower five the tone: 41 is 010
    // 00001, which becomes {6, 4}.
    EXPECT_EQ(composer->tonsList(), QList<Tone>({{6, 4}, {0, 6}, {21, 16}}));
    EXPECT_DOUBLE_EQ(composer->volume(), 0.7);
    // 4 + 6 + 16 = 26 sixteenths, and 26 / 16 = 1.625 is rounded to 1.63.
    EXPECT_DOUBLE_EQ(composer->composerRate(), 1.63); // 26 sixteenths
    EXPECT_FALSE(art->isOnDownloadingSingle());
    EXPECT_FALSE(art->isShowDownloadArtModal());
    EXPECT_EQ(art->downloadArtPercentage(), 0);

    // The palette takes the table's colours after the first, one turn later.
    scheduler->runDue();
    EXPECT_EQ(art->paintColors()[0], (PaintColor{1, "#dd2121", true}));
    EXPECT_EQ(art->paintColors()[2], (PaintColor{3, "#569fa8", false}));
    EXPECT_EQ(art->paintColors()[3], (PaintColor{4, "#dd2121", false})); // past the table: kept
}

TEST_F(Download, RepeatedPacketsAreNotStoredAndARepeatedFirstPacketStartsAgain)
{
    const StoredAnimation stored;
    dialog->downloadAnimation();
    takeSent();
    // The second 2 and the 1 after it are repeats: they are answered with a normal request but add
    // no data. The 0 after packet 3 drops what was collected, so 1, 2 and 3 must be stored anew.
    for (int b : {0, 1, 2, 2, 1, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10}) {
        push(stored.packets[b]);
        if (b != 10) {
            EXPECT_EQ(takeSent(), QStringList({kNext})) << b;
        }
    }
    scheduler->advance(60);
    EXPECT_EQ(art->framesListFinish(), stored.frames);
    EXPECT_EQ(composer->tonsList().size(), 3);
}

TEST_F(Download, APacketPastTheExpectedOneIsNotStoredAndAskedForAgain)
{
    const StoredAnimation stored;
    dialog->downloadAnimation();
    EXPECT_EQ(takeSent(), QStringList({"471472052e"}));
    const QString again = "47147431"; // resend the expected packet
    push(stored.packets[0]);
    EXPECT_EQ(takeSent(), QStringList({"47147332"}));
    push(stored.packets[2]); // packet 1 went missing
    EXPECT_EQ(takeSent(), QStringList({again}));
    // Packet 2 is sent again here because its early copy was refused.
    for (int b = 1; b <= 10; ++b)
        push(stored.packets[b]);
    scheduler->advance(60);
    EXPECT_EQ(art->framesListFinish(), stored.frames);
}

TEST_F(Download, AStoredAnimationOfNoFramesLoadsItsMelodyAndOneBlankFrame)
{
    const QStringList packets =
        AnimationPackets::buildAnimationPackets("05", {}, {"#ff0000"}, 5, "00" "41" + QString("ff").repeated(126));
    // Six colour packets and the melody, with no frame packets between them.
    ASSERT_EQ(packets.size(), 7);
    dialog->downloadAnimation();
    for (const QString &packet : packets)
        push(packet);
    scheduler->advance(60);
    // The editor never holds an empty list, so a count of 0 becomes one blank frame in the finish
    // list and in the layers.
    EXPECT_EQ(art->framesListFinish(), FramesList{ArtFrames::blankFrame()});
    EXPECT_EQ(art->framesList2().size(), 1);
    EXPECT_EQ(art->tableColors(), QStringList({"#ff0000", "#000000"}));
    EXPECT_EQ(composer->tonsList(), QList<Tone>({{6, 4}}));
    EXPECT_DOUBLE_EQ(composer->volume(), 0.3);
}

TEST_F(Download, AnAnimationWithoutNotesKeepsTheComposersMelody)
{
    // The end mark follows the volume byte directly, so there is no tone to load.
    const QStringList packets = AnimationPackets::buildAnimationPackets(
        "05", {ArtFrames::blankFrame()}, {"#000000"}, 5, "07" + QString("ff").repeated(127));
    dialog->downloadAnimation();
    for (const QString &packet : packets)
        push(packet);
    scheduler->advance(60);
    // The tone added by the fixture is still there, though the download itself completed.
    EXPECT_EQ(composer->tonsList(), QList<Tone>({{7, 16}}));
    EXPECT_DOUBLE_EQ(composer->volume(), 0.4);
    EXPECT_FALSE(art->isOnDownloadingSingle());
}

TEST_F(Download, DamagedDownloadsNeverCrash)
{
    // A packet too short to be whole is asked for again.
    art->takeDownloadPacket("0500");
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA)}));
    device->setNeedGetResponse(false); // the device answers it

    // Period 0 and cell indexes past the colours: the fastest speed and off cells.
    QString colours = "ff0000" + QString(250, '0');
    QString rows = QString("07").repeated(128);
    // Builds a reply by hand so that header fields can hold values an upload would not write.
    // packet(6, 1, 0, data) starts with 47147105 06 01 00: slot 5, packet 6, one frame, period 0.
    auto packet = [](int number, int frames, int period, const QString &data) {
        return QString("4714710") + "5" + QString::number(number, 16).rightJustified(2, '0') +
               QString::number(frames, 16).rightJustified(2, '0') +
               QString::number(period, 16).rightJustified(2, '0') + data + "00";
    };
    dialog->downloadAnimation();
    push(packet(0, 1, 0, colours));
    for (int b = 1; b < 6; ++b)
        push(packet(b, 1, 0, QString(256, '0')));
    // Only the first cell gets index 0 and so #ff0000; its neighbour keeps index 7 and must come
    // out unlit.
    push(packet(6, 1, 0, "00" + rows.mid(2)));
    push(packet(7, 1, 0, rows));
    push(packet(8, 1, 0, QString(256, 'f')));
    scheduler->advance(60);
    ASSERT_EQ(art->framesListFinish().size(), 1);
    EXPECT_EQ(art->framesListFinish()[0][0][0], "#ff0000");
    EXPECT_EQ(art->framesListFinish()[0][0][1], "#000000");
    // The speed is 100 / period, so period 0 needs its own case and gives 25 instead of a division
    // by zero.
    EXPECT_DOUBLE_EQ(art->timerTime(), 25);

    // Packets missing in between: the expected one is asked for again and the
    // editor keeps its animation.
    art->setIsShowDownloadArtModal(true);
    art->setIsOnDownloadingSingle(true);
    // With a frame count of 0 the melody is packet 6, so the next push is the last packet of a
    // transfer whose packets 1 to 5 never came.
    push(packet(0, 0, 20, colours));
    takeSent();
    push(packet(6, 0, 20, QString(256, 'f')));
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA)}));
    scheduler->advance(60);
    EXPECT_TRUE(art->isOnDownloadingSingle());
    EXPECT_EQ(art->framesListFinish()[0][0][0], "#ff0000");
    // Period 20 would have meant speed 5; 25 shows that nothing of the incomplete download was
    // applied.
    EXPECT_DOUBLE_EQ(art->timerTime(), 25);
}

TEST_F(Download, ClosingTheDialogStopsTheDownloadAtTheNextPacket)
{
    const StoredAnimation stored;
    dialog->downloadAnimation();
    for (int b = 0; b < 4; ++b)
        push(stored.packets[b]);
    dialog->close();
    EXPECT_FALSE(art->isOnDownloadingSingle());
    // Closing only sets a flag. The terminate command goes out in answer to the next packet, in
    // place of a request for more.
    EXPECT_TRUE(art->needTerminateDownload());
    takeSent();

    push(stored.packets[4]);
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::DOWNLOADING_TERMINATE)}));
    // The device's confirmation clears the flag; while it is set, a packet is answered with the
    // terminate command.
    pushStatus("48", "00");
    EXPECT_FALSE(art->needTerminateDownload());
    scheduler->advance(60);
    EXPECT_EQ(art->framesListFinish(), FramesList{ArtFrames::blankFrame()});
    EXPECT_EQ(composer->tonsList().size(), 1);

    // A later download starts from its first packet.
    art->setIsShowDownloadArtModal(true);
    dialog = std::make_unique<DownloadArtBoxState>();
    dialog->selectThumbnail(0);
    dialog->downloadAnimation();
    // The four packets taken before closing must not count, or packet 0 to 10 would not line up
    // with the expected numbers.
    for (const QString &packet : stored.packets)
        push(packet);
    scheduler->advance(60);
    EXPECT_EQ(art->framesListFinish(), stored.frames);
}

// The device stops sending after the first packet: the request is asked
// again, then the download ends and the window says so; packets that come
// after that end load nothing and ask for nothing.
TEST_F(Download, ADownloadTheDeviceStopsAnsweringEndsAndLatePacketsLoadNothing)
{
    const StoredAnimation stored;
    QStringList said;
    QObject::connect(art, &ArtController::windowMessage, [&](const QString &text) { said.append(text); });
    dialog->downloadAnimation();
    takeSent();
    push(stored.packets[0]);
    EXPECT_EQ(takeSent(), QStringList({kNext}));
    // Long enough for all repeats to run out: five resends, then the download gives up.
    scheduler->advance(10'000);
    EXPECT_EQ(takeSent().count(frameOf(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA)), 5);
    EXPECT_FALSE(art->isOnDownloadingSingle());
    EXPECT_EQ(art->downloadArtPercentage(), 0);
    EXPECT_TRUE(art->isShowDownloadArtModal()) << "the dialog stays for another try";
    EXPECT_EQ(said, QStringList{"The animation could not be read"});

    // These would complete the animation if the ended download still accepted packets.
    for (int b = 1; b < 11; ++b)
        push(stored.packets[b]);
    scheduler->advance(60);
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_EQ(art->framesListFinish(), FramesList{ArtFrames::blankFrame()});
    EXPECT_EQ(composer->tonsList().size(), 1);
}

TEST_F(Download, TheDevicesMelodyAloneIsOnePacket)
{
    ComposerTransfer::downloadComposer();
    EXPECT_TRUE(composer->isOnDownload());
    // "80" in place of a slot number asks for the melody alone.
    EXPECT_EQ(takeSent(), QStringList({frameOf(Command::READ_ANIMATION_FROM_VELMORA, "80")}));
    EXPECT_TRUE(resentAfter(1000));
    link.written.clear();

    // Packet number, frame count and period are all 0, and this single packet is both first and
    // last, so no further request follows.
    const QString melody = "47147180000000" "05" "51" "41" + QString("ff").repeated(125);
    push(*SenderParser::withChecksum(melody));
    EXPECT_TRUE(link.written.isEmpty());
    EXPECT_EQ(composer->presentDownload(), 100);
    scheduler->advance(60);
    EXPECT_EQ(composer->tonsList(), QList<Tone>({{0, 4}, {6, 4}}));
    EXPECT_DOUBLE_EQ(composer->volume(), 0.8);
    // Two tones of 4 sixteenths each: 8 / 16 = 0.5.
    EXPECT_DOUBLE_EQ(composer->composerRate(), 0.5);
    EXPECT_FALSE(composer->isOnDownload());
    EXPECT_EQ(art->framesListFinish(), FramesList{ArtFrames::blankFrame()});

    // A device that holds no melody answers with the end mark first.
    ComposerTransfer::downloadComposer();
    // ff stands where the volume byte would be. Tones and volume stay as they were, yet the
    // download still has to end.
    push(*SenderParser::withChecksum("47147180000000" + QString("ff").repeated(128)));
    scheduler->advance(60);
    EXPECT_EQ(composer->tonsList().size(), 2);
    EXPECT_DOUBLE_EQ(composer->volume(), 0.8);
    EXPECT_FALSE(composer->isOnDownload());
}
