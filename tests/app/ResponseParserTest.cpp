/*
 * Feeds hex text to the reply parser as a link would and judges the result by what reaches the
 * controllers, the terminal and the fake USB link. The parser cuts frames out of its receive
 * buffer, and a good frame then changes controller state or leads to a further request. The kind
 * of link, the download mode and the awaited request are set before the feed, because they decide
 * how the same bytes are taken. Time is virtual: resends and handler waits happen when the
 * scheduler is advanced.
 */
#include "app/AppFixture.h"

#include "core/Hex.h"
#include "device/ResponseTimer.h"

using namespace brenlow;
using namespace brenlow::test;

using ReplyDispatch = AppFixture;

TEST_F(ReplyDispatch, ChunkSequences)
{
    // Each case feeds chunks to a fresh parser and reads what was dispatched
    // from its effects: the sensor list (0x82), the control notes (0x6a/0x6b)
    // and the animation memory map (0x70).
    const QString ids = sensorIdsReply({30, 21});
    // A reply starts with 2e69 and an opcode and ends with a checksum that brings the sum of its
    // bytes to 0 modulo 256: 2e + 69 + 6a = 0x101, so this one ends in ff.
    const QString started = reply("6a");
    const QString stopped = reply("6b");
    const QString memory = reply("70" + QString("0100") + QString(56, '0'));
    struct Case {
        const char *label;
        QStringList chunks;
        QStringList notes;
        QList<qint64> sensors;
        QString memoryMap;
    };
    // In the half-way case the digits 2e69 begin at an odd position: the bytes are a2 e6 9f, so a
    // header may be matched at whole bytes only. In the last case 6a is closed with 00 instead of
    // ff, and mid(6, 60) cuts the expected map out of the good frame, past 2e6970 and short of the
    // checksum.
    const Case cases[] = {
        {"a frame split across chunks", {ids.left(10), ids.mid(10, 20), ids.mid(30)}, {}, {30, 21}, ""},
        {"two frames in one chunk", {started + ids}, {"Started"}, {30, 21}, ""},
        {"garbage before a frame", {"0a0b" + stopped}, {"Stopped"}, {}, ""},
        {"unknown opcode, then a frame", {"2e6910" + started}, {"Started"}, {}, ""},
        {"LEN below 5, then a frame", {"2e698104" + started}, {"Started"}, {}, ""},
        {"2e not followed by 69", {"2e6a" + stopped}, {"Stopped"}, {}, ""},
        {"2e half-way through a byte", {"a2e69f" + stopped}, {"Stopped"}, {}, ""},
        {"bad checksum dropped, next frame used", {started.left(6) + "00" + memory}, {}, {}, memory.mid(6, 60)},
    };
    for (const auto &c : cases) {
        SetUp();
        QStringList notes;
        QObject::connect(control, &ControlController::messageRequested,
                         [&notes](const QString &, const QString &text) { notes << text; });
        for (const auto &chunk : c.chunks)
            feed(chunk);
        EXPECT_EQ(notes, c.notes) << c.label;
        EXPECT_EQ(device->sensorsId(), c.sensors) << c.label;
        EXPECT_EQ(device->infoAnimationsMemory(), c.memoryMap) << c.label;
        EXPECT_EQ(parser->receiveBuffer(), "") << c.label;
    }
}

// A damaged packet or thumbnail is asked for again when it answers the awaited
// request (the thumbnail while the thumbnails are read); arriving late, while
// a user's request is awaited (its own request gave up), it is a stray reply:
// nothing is written, and the awaited request keeps its wait and its resend
// count.
TEST_F(ReplyDispatch, BadChecksumsAskAgainOnlyForTheAwaitedRequest)
{
    // Changes just the last checksum digit, to a value that differs from the old one in either
    // branch, so length and payload stay as they were. The frame must not be empty.
    auto corrupt = [](QString f) {
        f[f.size() - 1] = f.back() == '0' ? '1' : '0';
        return f;
    };
    const QString thumbnail = *SenderParser::withChecksum("47147705");
    struct Case {
        const char *label;
        QString request;
        QString damaged;
        QString askedAgain;
    };
    const QList<Case> cases = {
        {"download packet", frame(Command::DOWNLOADING_NEXT_PACKET), corrupt(reply("54" + QString(1526, '0'))),
         "4714475e"},
        {"animation packet", frame(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA),
         corrupt(reply("72" + QString(264, '0'))), frame(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA)},
        {"thumbnail packet", thumbnail, corrupt(reply("77" + QString("0500") + QString(260, '0'))), thumbnail},
    };
    const QString status = frame(Command::GET_STATUS);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        connectUsb();
        art->setIsDownloadMode(true);
        art->setCurrentDownloadIndex("05");
        feed(corrupt(StatusFields().frame()));
        EXPECT_TRUE(usb.frames.isEmpty()) << "a bad status is simply lost";

        ASSERT_TRUE(Helpers::writeValue(c.request, ResponseTimer::kPacketPeriodMs));
        usb.frames.clear();
        feed(c.damaged);
        EXPECT_EQ(usb.frames, QStringList{c.askedAgain});
        // The queue now waits on the repeated frame, which for an animation packet is another
        // command than c.request.
        EXPECT_TRUE(device->requestQueue().awaits(c.askedAgain));

        SetUp();
        connectUsb();
        art->setIsDownloadMode(true);
        art->setCurrentDownloadIndex("05");
        ASSERT_TRUE(Helpers::writeValue(status));
        // One full period without an answer brings the first resend, so the counter stands at 1
        // before the stray packet comes. A stray taken for the answer would end the wait or change
        // that count.
        scheduler->advance(ResponseTimer::kDefaultPeriodMs);
        usb.frames.clear();
        feed(c.damaged);
        EXPECT_TRUE(usb.frames.isEmpty());
        EXPECT_TRUE(device->requestQueue().awaits(status));
        EXPECT_EQ(device->tryResponseCounter(), 1);
        scheduler->advance(ResponseTimer::kDefaultPeriodMs);
        EXPECT_EQ(usb.frames, QStringList{status}) << "its resends go on";
    }
}

TEST_F(ReplyDispatch, EchoesOfTheControlRulesWakeTheUpload)
{
    auto &control = ControlController::to();
    control.pendingConditionsEcho.expect("07AABB");
    int conditions = 0;
    int outputs = 0;
    MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++conditions; });
    MyApp::to().eventHandler2.subscribe([&](const EventArgs &) { ++outputs; });
    feed(reply("66" + QString("07aabb")));
    EXPECT_TRUE(control.pendingConditionsEcho.confirmed) << "a match differing only in letter case";
    control.pendingOutputsEcho.expect("070102");
    feed(reply("67" + QString("070103")));
    EXPECT_FALSE(control.pendingOutputsEcho.confirmed) << "a different echo is no match";
    // Both events fire once, the second although its echo did not match: the event tells that an
    // echo came, and confirmed tells whether it was the right one.
    EXPECT_EQ(conditions, 1);
    EXPECT_EQ(outputs, 1);
}

TEST_F(ReplyDispatch, CodingAcknowledgementsOverBluetooth)
{
    connectBle();
    DeviceStatus status;
    status.firmwareVersion = "1.06";
    device->setDeviceStatus(status);
    auto &navigation = Registry::get<Navigation>();
    navigation.setCurrentRoute("/CodingView");
    CodingController::to().codingCounter.changeCounter(5);
    device->setNeedGetResponse(true);

    // An acknowledgement is 2e6935, a two-byte number and one more byte. It counts when the number
    // equals the coding counter: 0004 against 5 is dropped, 0005 moves the counter to 6 and ends
    // the wait.
    feed("2e6935" + QString("0004") + "aa");
    EXPECT_EQ(CodingController::to().codingCounter.value(), 5) << "another number: dropped without a change";
    EXPECT_TRUE(device->needGetResponse());
    feed("2e6935" + QString("0005") + "aa");
    EXPECT_EQ(CodingController::to().codingCounter.value(), 6);
    EXPECT_FALSE(device->needGetResponse());
    EXPECT_EQ(coding->terminalText(), "") << "acknowledgements never reach the terminal";
    EXPECT_EQ(parser->receiveBuffer(), "");

    // Shell text is shown, and text that happens to hold ".i" is just text.
    feed(*Hex::fromAscii(QStringLiteral("import velmora.io\r\n>>> ")));
    EXPECT_EQ(coding->terminalText(), "import velmora.io\r\n>>> ");
    // The shell prints UTF-8; a chunk may end inside a letter.
    coding->clearTerminal();
    // d7a9 is a whole letter; the d7 after it is the first byte of the next one and has to be kept
    // until 9c comes.
    feed("d7a9d7");
    feed("9c0d0a");
    EXPECT_EQ(coding->terminalText(), QString::fromUtf8("\u05e9\u05dc\r\n"));

    // Over USB the same bytes are shell text, not an acknowledgement.
    SetUp();
    connectUsb();
    device->setDeviceStatus(status);
    coding->setIsPythonMode(true);
    // The number 0000 equals the counter, so a mismatch is not what keeps it at 0 here; the six
    // bytes come out as six characters.
    feed("2e6935" + QString("0000") + "aa");
    EXPECT_EQ(CodingController::to().codingCounter.value(), 0);
    EXPECT_EQ(coding->terminalText().size(), 6);
}

TEST_F(ReplyDispatch, ChunksArrivingWhileAHandlerWaitsAreParsedAfterIt)
{
    connectUsb();
    giveSensors({30, 21});
    QStringList notes;
    QObject::connect(control, &ControlController::messageRequested,
                     [&notes](const QString &, const QString &text) { notes << text; });

    // One packet that completes a one-sample download of sensor 30: its
    // completion waits 50 ms and twice 100 ms.
    QString payload = "00" + QString("0000") + "0001" + "02" + "0001" + "050318" + "130709" + "0000" + "00fa";
    // The 36 digits above are filled up with zeros to the packet's 1526. The reading 00fa is 250
    // and comes out as 25.0.
    payload += QString(1526 - payload.size(), '0');
    feed(reply("54" + payload));
    EXPECT_TRUE(parser->isHandling());

    const QString started = reply("6a");
    feed(started.left(4));
    feed(started.mid(4));
    EXPECT_TRUE(notes.isEmpty()) << "held until the download handler ends";
    // 50 + 100 + 100 ms, the sum of the handler's waits; the two held halves are then parsed in
    // order.
    scheduler->advance(250);
    EXPECT_FALSE(parser->isHandling());
    EXPECT_EQ(notes, QStringList{"Started"});
    ASSERT_EQ(device->onlineData().size(), 1);
    EXPECT_EQ(device->onlineData()[0].data[0].value, 25.0);
}
