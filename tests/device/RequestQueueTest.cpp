#include "DeviceFixture.h"

#include "device/ConnectionReset.h"
#include "device/ResponseTimer.h"

#include <functional>
#include <optional>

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

TEST_F(RequestsInTurn, ARequestAHandlerAddsWaitsBehindTheOnesAlreadyWaiting)
{
    // The first is the control rule's start; the second waits its turn.
    const QString start = frame(Command::START_CONTROL);
    ASSERT_TRUE(Helpers::writeValuesInTurn({{start, 400}, {second, kSecondPeriodMs}}));
    usb.frames.clear();
    // The start's reply asks for the status of its own: it goes after the
    // request that was already waiting, not ahead of it.
    feed(reply("6a"));
    scheduler->runDue();
    ASSERT_EQ(usb.frames, QStringList{second});
    scheduler->advance(kSecondPeriodMs);
    EXPECT_EQ(usb.frames, QStringList(2, second)) << "resent at its own period: the status waits";
    answer();
    scheduler->runDue();
    EXPECT_EQ(usb.frames, (QStringList{second, second, first})) << "then the handler's request goes";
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

TEST_F(RequestsInTurn, TheLastChoiceIsTheLastOnTheWire)
{
    // Three recording set-ups, as the set-up dialog sends them; each is
    // answered once it is on the wire.
    const QString a = frame(Command::SETUP_RECORDING, "0003" "01" "02" + QString(18, '0'));
    const QString b = frame(Command::SETUP_RECORDING, "0003" "02" "02" + QString(18, '0'));
    const QString c = frame(Command::SETUP_RECORDING, "0003" "03" "02" + QString(18, '0'));
    struct Case {
        const char *name;
        QStringList given;
        QStringList wire;
    };
    const QList<Case> cases = {
        {"A, B, A", {a, b, a}, {a, b, a}},
        {"A, A: the repeat waits for the reply", {a, a}, {a, a}},
        {"A, B, B: merged with the waiting one", {a, b, b}, {a, b}},
        {"A, B, C, B: the repeat goes behind C", {a, b, c, b}, {a, c, b}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        connectUsb();
        for (const QString &request : c.given)
            ASSERT_TRUE(Helpers::writeValue(request));
        EXPECT_EQ(usb.frames, QStringList{c.given.first()}) << "the others wait while the first is awaited";
        for (int turn = 0; turn < 10 && device->needGetResponse(); ++turn) {
            answer();
            scheduler->runDue();
        }
        EXPECT_EQ(usb.frames, c.wire);
    }
}

TEST_F(RequestsInTurn, AWaitCountsFromTheWriteOfItsRequest)
{
    // The first's reply is lost; the second waits its turn behind it.
    ASSERT_TRUE(Helpers::writeValue(first));
    std::optional<qint64> writtenAt;
    ASSERT_TRUE(Helpers::writeInTurn({second, kSecondPeriodMs, false, [&](bool written) {
                                          EXPECT_TRUE(written);
                                          writtenAt = scheduler->now();
                                      }}));
    scheduler->advance(2399);
    EXPECT_FALSE(writtenAt) << "not told while it waits its turn";
    scheduler->advance(1);
    ASSERT_TRUE(writtenAt);
    EXPECT_EQ(*writtenAt, 400 * (ResponseTimer::kMaxResends + 1)) << "told when the first gave up and it went out";
    EXPECT_EQ(usb.frames.last(), second);
    // Its resends count from that write too.
    usb.frames.clear();
    scheduler->advance(kSecondPeriodMs - 1);
    EXPECT_TRUE(usb.frames.isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(usb.frames, QStringList{second});
}

// A new connection or a link loss while a reply is awaited: the awaited
// request's wait ends with the queue, so nothing of the old link is resent to
// the next, and the next connection's first request goes out at once.
TEST_F(RequestsInTurn, ANewConnectionOrALinkLossEndsTheAwaitedWait)
{
    const QList<std::pair<const char *, std::function<void()>>> ends = {
        {"new connection", [] { resetForNewConnection(); }},
        {"link loss", [this] {
             device->clearDeviceOnConnection();
             endTransfersAtLinkLoss();
         }},
    };
    for (const auto &[name, end] : ends) {
        SCOPED_TRACE(name);
        SetUp();
        connectUsb();
        ASSERT_TRUE(Helpers::writeValue(first));
        std::optional<bool> told;
        ASSERT_TRUE(Helpers::writeInTurn({second, kSecondPeriodMs, false, [&](bool written) { told = written; }}));
        scheduler->advance(1000);
        end();
        EXPECT_EQ(told, std::optional<bool>(false)) << "the waiting request's caller is told it never went";
        EXPECT_FALSE(device->needGetResponse());
        connectUsb();
        usb.frames.clear();
        const QString third = frame(Command::GET_ALL_SENSORS_ID);
        ASSERT_TRUE(Helpers::writeValue(third));
        EXPECT_EQ(usb.frames, QStringList{third}) << "nothing of the old link is awaited";
        answer();
        scheduler->advance(5000);
        EXPECT_EQ(usb.frames, QStringList{third}) << "nothing of the old link is resent";

        // A download packet request given up just before: its last request,
        // due 900 ms later, is not sent to the next link.
        SetUp();
        connectUsb();
        ASSERT_TRUE(Helpers::writeValue(frame(Command::DOWNLOADING_NEXT_PACKET), ResponseTimer::kPacketPeriodMs));
        scheduler->advance(ResponseTimer::kPacketPeriodMs * (ResponseTimer::kMaxResends + 1) + 100);
        end();
        connectUsb();
        usb.frames.clear();
        scheduler->advance(5000);
        EXPECT_TRUE(usb.frames.isEmpty());
        EXPECT_FALSE(device->needGetResponse());
    }
}

} // namespace
