#include "device/DeviceRun.h"

#include <gtest/gtest.h>

using namespace brenlow;

namespace {

const QString kSerial = QStringLiteral("2023070001");
const QList<qint64> kColumns{54, 21};

DeviceRun::Screen liveRun() { return {true, false, kColumns}; }

} // namespace

// Whose a run is that a device reports at the first status of a connection,
// after the link ended on each kind of experiment on screen.
TEST(DeviceRun, ADeviceFoundRecordingIsTheRunOnScreenOnlyWhenNothingStandsAgainstIt)
{
    struct Case {
        const char *what;
        DeviceRun::Screen atLinkEnd;
        QString modeAtLinkEnd;
        DeviceRun::Screen atConnection;
        QString serial;
        QList<qint64> maskColumns;
        bool shown;
    };
    const DeviceRun::Screen nothing;
    const DeviceRun::Screen downloaded{true, true, kColumns};
    const Case cases[] = {
        {"nothing on screen", nothing, "00", nothing, kSerial, {30}, true},
        {"the live run cut off while recording", liveRun(), "01", liveRun(), kSerial, kColumns, true},
        {"a live run that had ended", liveRun(), "00", liveRun(), kSerial, kColumns, false},
        {"a downloaded experiment", downloaded, "00", downloaded, kSerial, kColumns, false},
        {"the cut-off run replaced by an opened file", liveRun(), "01", downloaded, kSerial, kColumns, false},
        {"another device", liveRun(), "01", liveRun(), QStringLiteral("2023070002"), kColumns, false},
        {"the device now records other sensors", liveRun(), "01", liveRun(), kSerial, {54, 21, 30}, false},
        {"the cut-off run cleared", liveRun(), "01", nothing, kSerial, {30}, true},
    };
    for (const Case &c : cases) {
        DeviceRun run;
        run.linkEnded(c.modeAtLinkEnd, kSerial, c.atLinkEnd);
        run.connectionStarted(c.atConnection);
        EXPECT_EQ(run.samplesLand(), c.atConnection.isEmpty()) << c.what << ": before the first status";
        const bool shown = run.isShown(QStringLiteral("01"), QStringLiteral("00"), c.serial, c.maskColumns, c.atConnection);
        EXPECT_EQ(shown, c.shown) << c.what;
        run.statusTaken(QStringLiteral("01"), shown);
        EXPECT_EQ(run.samplesLand(), c.shown) << c.what;
        // Later statuses of the same run keep the answer; its end lets samples land again.
        EXPECT_EQ(run.isShown(QStringLiteral("01"), QStringLiteral("01"), c.serial, c.maskColumns, c.atConnection), c.shown)
            << c.what;
        run.statusTaken(QStringLiteral("00"), true);
        EXPECT_TRUE(run.samplesLand()) << c.what;
        EXPECT_TRUE(run.isShown(QStringLiteral("01"), QStringLiteral("00"), c.serial, c.maskColumns, c.atConnection))
            << c.what << ": a run starting from idle is the one on screen";
    }
}

// Samples that come between a connection and its first status are held, then
// read in their order when the status says they are the run on screen and the
// device's sensors are known, or dropped on any other answer.
TEST(DeviceRun, SamplesBeforeTheFirstStatusWaitForItsAnswer)
{
    using Fate = DeviceRun::SampleFate;
    const DeviceRun::Screen nothing;
    const DeviceRun::Screen downloaded{true, true, kColumns};
    struct Case {
        const char *what;
        DeviceRun::Screen atLinkEnd;
        QString modeAtLinkEnd;
        DeviceRun::Screen atConnection;
        QString statusMode;
        bool released;
        Fate after;
    };
    const Case cases[] = {
        {"nothing on screen, the device records", nothing, "00", nothing, "01", true, Fate::Land},
        {"nothing on screen, the run ended meanwhile", nothing, "00", nothing, "00", false, Fate::Land},
        {"a downloaded experiment on screen", downloaded, "00", downloaded, "01", false, Fate::Hold},
        {"the live run cut off while recording", liveRun(), "01", liveRun(), "01", true, Fate::Land},
    };
    for (const Case &c : cases) {
        DeviceRun run;
        run.linkEnded(c.modeAtLinkEnd, kSerial, c.atLinkEnd);
        run.connectionStarted(c.atConnection);
        EXPECT_EQ(run.sampleFate(), Fate::Hold) << c.what;
        run.hold(QStringLiteral("a"));
        run.hold(QStringLiteral("b"));
        EXPECT_TRUE(run.releaseHeld(true).isEmpty()) << c.what << ": nothing before the status";
        const bool shown = run.isShown(c.statusMode, QStringLiteral("00"), kSerial, kColumns, c.atConnection);
        run.statusTaken(c.statusMode, shown);
        if (c.released) {
            EXPECT_EQ(run.sampleFate(), Fate::Hold) << c.what << ": until the sensors are known";
            EXPECT_TRUE(run.releaseHeld(false).isEmpty()) << c.what;
            run.hold(QStringLiteral("c"));
            EXPECT_EQ(run.releaseHeld(true), (QStringList{"a", "b", "c"})) << c.what;
        }
        EXPECT_EQ(run.heldCount(), c.after == Fate::Hold ? 2 : 0) << c.what << ": a run beside the experiment waits aside";
        EXPECT_TRUE(run.releaseHeld(true).isEmpty()) << c.what << ": released once";
        EXPECT_EQ(run.sampleFate(), c.after) << c.what;
    }

    // The link ends before the first status: what was held goes with it.
    DeviceRun cut;
    cut.connectionStarted(nothing);
    cut.hold(QStringLiteral("a"));
    cut.linkEnded(QStringLiteral("00"), kSerial, nothing);
    EXPECT_EQ(cut.heldCount(), 0);
    EXPECT_NE(cut.sampleFate(), Fate::Hold);

    // A status that never comes holds at most a device's longest run, the newest.
    DeviceRun silent;
    silent.connectionStarted(nothing);
    for (qsizetype n = 0; n <= DeviceRun::kMaxHeldSamples; ++n)
        silent.hold(QString::number(n));
    silent.statusTaken(QStringLiteral("01"), true);
    const QStringList held = silent.releaseHeld(true);
    ASSERT_EQ(held.size(), DeviceRun::kMaxHeldSamples);
    EXPECT_EQ(held.first(), QStringLiteral("1"));
}

// A sample while the application takes the device as idle: the run began on
// the device itself. Its samples wait for its status, then show as the run on
// screen when nothing is on it; beside an experiment they wait aside (parked,
// no status asked) until the run ends, which drops them, or the screen is
// emptied, when its status is asked again and they show from the first.
TEST(DeviceRun, ARunStartedOnTheDeviceShowsOnlyOnAnEmptyScreen)
{
    using Fate = DeviceRun::SampleFate;
    const DeviceRun::Screen nothing;
    struct Case {
        const char *what;
        DeviceRun::Screen screen;
        bool shown;
    };
    const Case cases[] = {
        {"nothing on screen", nothing, true},
        {"a run recorded to its end", liveRun(), false},
        {"a downloaded experiment", {true, true, kColumns}, false},
        {"an opened file without rows", {false, true, {}}, false},
    };
    for (const Case &c : cases) {
        DeviceRun run;
        run.connectionStarted(nothing);
        run.statusTaken(QStringLiteral("00"), true);
        ASSERT_EQ(run.sampleFate(), Fate::Land) << c.what;
        run.runStartedOnDevice();
        run.hold(QStringLiteral("a"));
        EXPECT_TRUE(run.awaitsStatus()) << c.what;
        EXPECT_EQ(run.sampleFate(), Fate::Hold) << c.what;
        const bool shown = run.isShown(QStringLiteral("01"), QStringLiteral("00"), kSerial, {30}, c.screen);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(run.statusTaken(QStringLiteral("01"), shown), !c.shown) << c.what << ": parked once";
        run.hold(QStringLiteral("b"));
        if (c.shown) {
            EXPECT_EQ(run.releaseHeld(true), (QStringList{"a", "b"})) << c.what;
            EXPECT_EQ(run.sampleFate(), Fate::Land) << c.what;
            continue;
        }
        EXPECT_FALSE(run.awaitsStatus()) << c.what << ": nothing asked while parked";
        EXPECT_TRUE(run.releaseHeld(true).isEmpty()) << c.what;
        EXPECT_FALSE(run.statusTaken(QStringLiteral("01"), false)) << c.what << ": parked already";

        // The user empties the screen: the run's status decides again.
        DeviceRun cleared = run;
        EXPECT_TRUE(cleared.roomMade()) << c.what;
        EXPECT_FALSE(cleared.roomMade()) << c.what;
        EXPECT_TRUE(cleared.awaitsStatus()) << c.what;
        cleared.hold(QStringLiteral("c"));
        const bool nowShown = cleared.isShown(QStringLiteral("01"), QStringLiteral("01"), kSerial, {30}, nothing);
        EXPECT_TRUE(nowShown) << c.what;
        cleared.statusTaken(QStringLiteral("01"), nowShown);
        EXPECT_EQ(cleared.releaseHeld(true), (QStringList{"a", "b", "c"})) << c.what << ": from its first sample";

        // Or the run ends beside the experiment: the device keeps it.
        run.statusTaken(QStringLiteral("00"), true);
        EXPECT_EQ(run.heldCount(), 0) << c.what;
        EXPECT_EQ(run.sampleFate(), Fate::Land) << c.what;
    }
}
