#include "DeviceFixture.h"

#include "device/ConnectionReset.h"
#include "device/ResponseTimer.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

class RequestsInTurn : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        connectUsb();
    }

    // Two requests of different kinds: the second with a period of its own.
    const QString first = frame(Command::GET_STATUS);
    const QString second = frame(Command::INFO_ANIMATIONS_MEMORY);
    static constexpr int kSecondPeriodMs = 500;

    bool sendBoth() { return Helpers::writeValuesInTurn({{first, 400}, {second, kSecondPeriodMs}}); }
    // Any valid frame answers; the time reply needs no mode.
    void answer() { feed(reply("6d" + QString(12, '0'))); }
};

TEST_F(RequestsInTurn, TheSecondGoesAfterTheFirstIsAnsweredAndEachKeepsItsResends)
{
    ASSERT_TRUE(sendBoth());
    EXPECT_EQ(usb.frames, QStringList{first});
    scheduler->advance(800);
    EXPECT_EQ(usb.frames, QStringList(3, first)) << "the first keeps its resends while the second waits";

    usb.frames.clear();
    answer();
    EXPECT_TRUE(usb.frames.isEmpty()) << "not before the reply has been handled";
    scheduler->runDue();
    EXPECT_EQ(usb.frames, QStringList{second});

    // The second's reply is lost: it is resent at its own period, five times.
    scheduler->advance(kSecondPeriodMs * (ResponseTimer::kMaxResends + 1));
    EXPECT_EQ(usb.frames, QStringList(ResponseTimer::kMaxResends + 1, second));
    EXPECT_FALSE(device->needGetResponse());
}

TEST_F(RequestsInTurn, ARequestSentWhileTheLastIsAwaitedWaitsForItsReply)
{
    ASSERT_TRUE(Helpers::writeValuesInTurn({{first, 400}}));
    ASSERT_TRUE(Helpers::writeValuesInTurn({{second, kSecondPeriodMs}}));
    EXPECT_EQ(usb.frames, QStringList{first}) << "the second waits while the first is awaited";

    // The first's reply is lost: it is still asked again.
    scheduler->advance(800);
    EXPECT_EQ(usb.frames, QStringList(3, first));

    usb.frames.clear();
    answer();
    scheduler->runDue();
    EXPECT_EQ(usb.frames, QStringList{second});
    scheduler->advance(kSecondPeriodMs);
    EXPECT_EQ(usb.frames, QStringList(2, second)) << "with resends of its own";
}

TEST_F(RequestsInTurn, TheSecondStillGoesWhenTheFirstGivesUp)
{
    ASSERT_TRUE(sendBoth());
    scheduler->advance(400 * (ResponseTimer::kMaxResends + 1));
    EXPECT_EQ(usb.frames.count(first), ResponseTimer::kMaxResends + 1);
    EXPECT_EQ(usb.frames.count(second), 1) << "sent once the first gave up";

    usb.frames.clear();
    scheduler->advance(kSecondPeriodMs);
    EXPECT_EQ(usb.frames, QStringList{second}) << "with resends of its own";
    answer();
    scheduler->advance(10'000);
    EXPECT_EQ(usb.frames, QStringList{second});
}

TEST_F(RequestsInTurn, ARequestAHandlerAddsIsWaitedForToo)
{
    ASSERT_TRUE(sendBoth());
    usb.frames.clear();
    // The reply's handler asks for something of its own (here: a status with
    // event 98 asks for the memory map with the default timer).
    StatusFields status;
    status.eventCode = "98";
    feed(status.frame());
    scheduler->runDue();
    ASSERT_EQ(usb.frames, QStringList{second}) << "the handler's own request";
    scheduler->advance(400);
    EXPECT_EQ(usb.frames, QStringList(2, second)) << "resent at the handler's period: the queue waits";
    answer();
    scheduler->runDue();
    EXPECT_EQ(usb.frames, QStringList(3, second)) << "then the queued one goes";
}

TEST_F(RequestsInTurn, ALinkLossDropsWhatWaits)
{
    ASSERT_TRUE(sendBoth());
    endTransfersAtLinkLoss();
    scheduler->advance(5000);
    EXPECT_EQ(usb.frames, QStringList{first});

    // Without a device nothing is sent and nothing stays queued.
    device->setDevice(QString(), QString(), QString());
    EXPECT_FALSE(sendBoth());
    connectUsb();
    scheduler->advance(5000);
    EXPECT_EQ(usb.frames, QStringList{first});
}


TEST_F(RequestsInTurn, EveryRequestAwaitingAReplyTakesItsTurn)
{
    // Written one after another with their response timers, as the modes write
    // them; a poll asked again while it still waits its turn is queued once.
    ASSERT_TRUE(Helpers::writeValue(first));
    for (int poll = 0; poll < 3; ++poll)
        ASSERT_TRUE(Helpers::writeValue(second, kSecondPeriodMs));
    EXPECT_EQ(usb.frames, QStringList{first}) << "the others wait while the first is awaited";
    scheduler->advance(400);
    EXPECT_EQ(usb.frames, QStringList(2, first)) << "the first keeps its resends";

    usb.frames.clear();
    answer();
    scheduler->runDue();
    EXPECT_EQ(usb.frames, QStringList{second});
    scheduler->advance(kSecondPeriodMs);
    EXPECT_EQ(usb.frames, QStringList(2, second)) << "with resends of its own";
    answer();
    scheduler->advance(10'000);
    EXPECT_EQ(usb.frames, QStringList(2, second)) << "asked for once";

    // Without a response timer nothing waits: nothing is awaited for it.
    ASSERT_TRUE(Helpers::writeValue(first));
    ASSERT_TRUE(Helpers::writeValue(second, kSecondPeriodMs, false, false));
    EXPECT_EQ(usb.frames.mid(2), (QStringList{first, second}));
}

} // namespace
