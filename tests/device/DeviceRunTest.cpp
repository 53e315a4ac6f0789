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
