#include "DeviceFixture.h"

#include "device/ResponseTimer.h"

using namespace brenlow;
using namespace brenlow::test;

using ResponseTimerTimeline = DeviceFixture;


TEST_F(ResponseTimerTimeline, UnansweredCommandIsSentSixTimesInAll)
{
    connectUsb();
    const QString status = frame(Command::GET_STATUS);
    Helpers::writeValue(status);
    std::vector<qint64> times;
    for (int i = 0; i < 10; ++i) {
        const auto before = usb.frames.size();
        scheduler->advance(ResponseTimer::kDefaultPeriodMs);
        if (usb.frames.size() > before)
            times.push_back(scheduler->now());
    }
    EXPECT_EQ(usb.frames, QStringList(6, status));
    EXPECT_EQ(times, (std::vector<qint64>{400, 800, 1200, 1600, 2000}));
    EXPECT_FALSE(device->needGetResponse()) << "gave up at 2400 ms";
    EXPECT_EQ(device->tryResponseCounter(), 0);
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

TEST_F(ResponseTimerTimeline, AReplyBetweenTicksStopsTheResending)
{
    connectUsb();
    Helpers::writeValue(frame(Command::GET_ALL_SENSORS_VALUES));
    scheduler->advance(400);
    EXPECT_EQ(usb.frames.size(), 2);
    feed(reply("6d" + QString(12, '0')));
    scheduler->advance(400);
    EXPECT_EQ(usb.frames.size(), 2);
    EXPECT_EQ(device->tryResponseCounter(), 0);
    // What stays pending is the time note's own end.
    scheduler->advance(1500);
    EXPECT_EQ(usb.frames.size(), 2);
    EXPECT_EQ(scheduler->pendingCount(), 0u);
}

TEST_F(ResponseTimerTimeline, ACommandGivenMeanwhileLeavesTheAwaitedCountAlone)
{
    connectUsb();
    Helpers::writeValue(frame(Command::GET_STATUS));
    scheduler->advance(1200);
    EXPECT_EQ(device->tryResponseCounter(), 3);
    // A new command waits for the awaited one, which keeps its count.
    Helpers::writeValue(frame(Command::GET_ALL_SENSORS_ID));
    EXPECT_EQ(device->tryResponseCounter(), 3);
    usb.frames.clear();
    scheduler->advance(4000);
    EXPECT_EQ(usb.frames, QStringList(2, frame(Command::GET_STATUS)) + QStringList(6, frame(Command::GET_ALL_SENSORS_ID)))
        << "the first ends its resends, then the new one goes with its own";
}

TEST_F(ResponseTimerTimeline, DownloadPacketRecovery)
{
    connectUsb();
    Helpers::writeValue(frame(Command::DOWNLOADING_NEXT_PACKET), ResponseTimer::kPacketPeriodMs);
    usb.frames.clear();
    scheduler->advance(6000);
    EXPECT_EQ(usb.frames, QStringList(5, frame(Command::DOWNLOADING_PREVIOUS_PACKET))) << "1 s apart";
    scheduler->advance(899);
    EXPECT_EQ(usb.frames.size(), 5);
    scheduler->advance(1);
    EXPECT_EQ(usb.frames.size(), 6) << "one more request 900 ms after the sixth tick";
    EXPECT_EQ(usb.frames.last(), frame(Command::DOWNLOADING_PREVIOUS_PACKET));
}

// A request given while a download packet is awaited goes out when the
// packet's request gives up; the packet's follow-up 900 ms later then neither
// takes that request's place nor its resends, and is asked for in its turn.
TEST_F(ResponseTimerTimeline, TheFollowUpOfAGivenUpPacketWaitsForTheRequestAfterIt)
{
    connectUsb();
    const QString previous = frame(Command::DOWNLOADING_PREVIOUS_PACKET);
    const QString status = frame(Command::GET_STATUS);
    Helpers::writeValue(frame(Command::DOWNLOADING_NEXT_PACKET), ResponseTimer::kPacketPeriodMs);
    Helpers::writeValue(status);
    usb.frames.clear();
    scheduler->advance((ResponseTimer::kMaxResends + 1) * ResponseTimer::kPacketPeriodMs);
    EXPECT_EQ(usb.frames, QStringList(5, previous) + QStringList{status}) << "the status goes at the give-up";

    usb.frames.clear();
    const int statusGivenUp = (ResponseTimer::kMaxResends + 1) * ResponseTimer::kDefaultPeriodMs;
    scheduler->advance(statusGivenUp - 1);
    EXPECT_EQ(usb.frames, QStringList(5, status)) << "no packet request inside the status's wait";
    EXPECT_TRUE(device->requestQueue().awaits(status));
    scheduler->advance(1);
    EXPECT_EQ(usb.frames.value(5), previous) << "the packet in its turn";
    EXPECT_TRUE(device->requestQueue().awaits(previous));
}

TEST_F(ResponseTimerTimeline, ThumbnailRequestsAreRepeatedFromTheKeptCommand)
{
    connectUsb();
    Helpers::readAnimationThumbnailsFromDevice("04");
    const QString request = *SenderParser::withChecksum("47147704");
    EXPECT_EQ(usb.frames, QStringList{request});
    scheduler->advance(1500 * 10);
    EXPECT_EQ(usb.frames, QStringList(6, request)) << "the timer still stops after five resends";
    EXPECT_FALSE(device->needGetResponse());
}

TEST_F(ResponseTimerTimeline, UploadPacketsAreResentAsTheyAre)
{
    connectUsb();
    const QString packet = *SenderParser::withChecksum("471471" + QString(264, 'a'));
    Helpers::writeValue(packet, 1000);
    scheduler->advance(1000);
    EXPECT_EQ(usb.frames, QStringList(2, packet));
}

// A download packet whose text arrives slowly (30 characters every 100 ms, five
// seconds for the packet) is asked for once: each tick that finds its text
// arriving starts the wait again from its last character, and the packet is
// read whole. A packet whose text stops is asked for again a period after its
// last character, not before.
TEST_F(ResponseTimerTimeline, AnAnswerStillArrivingIsNotAskedForAgain)
{
    connectUsb();
    const QString packet = reply("54" + QString(1526, '3'));
    Helpers::writeValue(frame(Command::DOWNLOADING_NEXT_PACKET), ResponseTimer::kPacketPeriodMs);
    scheduler->advance(300);
    for (qsizetype at = 0; at < packet.size(); at += 30) {
        feed(packet.mid(at, 30));
        scheduler->advance(100);
    }
    EXPECT_EQ(usb.frames, QStringList{frame(Command::DOWNLOADING_NEXT_PACKET)});
    EXPECT_FALSE(device->needGetResponse()) << "the packet was read";

    usb.frames.clear();
    Helpers::writeValue(frame(Command::DOWNLOADING_NEXT_PACKET), ResponseTimer::kPacketPeriodMs);
    scheduler->advance(900);
    feed(packet.left(600));
    scheduler->advance(ResponseTimer::kPacketPeriodMs - 1);
    EXPECT_EQ(usb.frames.size(), 1) << "its text came within the period";
    scheduler->advance(1);
    EXPECT_EQ(usb.frames, (QStringList{frame(Command::DOWNLOADING_NEXT_PACKET), frame(Command::DOWNLOADING_PREVIOUS_PACKET)}));
}
