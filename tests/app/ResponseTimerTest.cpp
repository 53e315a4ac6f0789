#include "app/AppFixture.h"

#include "device/ResponseTimer.h"

using namespace brenlow;
using namespace brenlow::test;

using ResponseTimerTimeline = AppFixture;


TEST_F(ResponseTimerTimeline, WhileOneAnimationIsReadEveryResendAsksForThePacketAgain)
{
    connectUsb();
    art->setIsOnDownloadingSingle(true);
    Helpers::writeValue(frame(Command::READ_ANIMATION_FROM_VELMORA, "03"), 1000);
    usb.frames.clear();
    scheduler->advance(10000);
    EXPECT_EQ(usb.frames, QStringList(5, frame(Command::RESEND_NEXT_PKG_ANIMATION_FROM_VELMORA)));

    // A user's request that went out in its turn between two packets is resent
    // as itself: asking for a packet would take its reply's place.
    const QString stop = frame(Command::STOP_CONTROL);
    Helpers::writeValue(stop);
    usb.frames.clear();
    scheduler->advance(400);
    EXPECT_EQ(usb.frames, QStringList{stop});
}

TEST_F(ResponseTimerTimeline, PythonModeEscalation)
{
    connectBle();
    coding->setIsPythonMode(true);
    // Three commands in a row go unanswered: Enter, Enter, then the stop walk.
    for (int round = 1; round <= 3; ++round) {
        Helpers::writeValue("print(1)", 400, true);
        ble.frames.clear();
        scheduler->advance(2400);
        if (round < 3) {
            EXPECT_EQ(ble.frames.last(), "0d") << round;
            EXPECT_EQ(device->tryResponseCounterPython(), round);
            EXPECT_FALSE(coding->stopInAction());
        }
    }
    // The stop walk starts with Ctrl-C.
    EXPECT_TRUE(coding->stopInAction());
    EXPECT_EQ(ble.frames.last(), "03");
    EXPECT_EQ(device->tryResponseCounterPython(), 0);
    // No acknowledgement comes: the walk ends by itself.
    scheduler->advance(10000);
    EXPECT_FALSE(coding->stopInAction());
}

TEST_F(ResponseTimerTimeline, CodingResendsKeepTheirAsciiFlag)
{
    connectBle();
    coding->setIsPythonMode(true);
    Helpers::writeValue("import velmora", 400, true);
    scheduler->advance(400);
    EXPECT_EQ(ble.frames.last(), "ascii:import velmora") << "text outside hex goes as characters";
    feed(reply("6d" + QString(12, '0'))); // answered: the next goes at once
    Helpers::writeValue("0D");
    scheduler->advance(400);
    EXPECT_EQ(ble.frames.last(), "0d");
}
