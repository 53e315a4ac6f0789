// The connection handshake in virtual time: the frames of a device that answers,
// the timeline of one that does not, and a device that drops the link.

#include "app/AppBleFixture.h"

#include "device/DateTimeCommand.h"
#include "settings/Translations.h"

#include <QTimeZone>

using namespace brenlow;
using namespace brenlow::test;

namespace {

using Handshake = AppBleFixture;

// The clock is moved in uneven steps so that each check falls on one side of a deadline: the end
// of the settle wait, then the first look of the sensor poll.
TEST_F(Handshake, ADeviceThatAnswersGetsTheFramesInOrderAndIsReady)
{
    // Each pair holds the start time and the clock expected in the SET_DATE_TIME frame, written as
    // day, month, year, hour, minute, second. The frame goes out over two seconds after the start,
    // so 15:04:07 becomes 150409. The second pair stays just inside the last second of the year.
    for (const auto &[startTime, clock] : {std::pair{QTime(15, 4, 7), QStringLiteral("131226150409")},
                                       std::pair{QTime(23, 59, 57), QStringLiteral("311226235959")}}) {
        SCOPED_TRACE(clock.toStdString());
        TearDown();
        // The day comes from the first two digits of the expected clock, 13 or 31, so the date and
        // the frame can't disagree.
        start(QDateTime(QDate(2026, 12, clock.left(2).toInt()), startTime, Qt::UTC));
        int raised = 0;
        MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++raised; });
        // Leftover text, so that the empty terminal checked below proves the handshake cleared it.
        coding->setTerminalText("old >>>");
        connectDevice();
        EXPECT_TRUE(device->isConnecting());
        EXPECT_TRUE(device->isConnectingBleWhenFailed());

        scheduler->advance(BluetoothController::kSettleMs - 1);
        EXPECT_TRUE(central->writes().isEmpty());
        // The first millisecond ends the settle wait and sends the request; the rest stops one
        // short of the poll's look, so the answer is in but not yet acted on.
        scheduler->advance(1 + BluetoothController::kSensorPollMs - 1);
        EXPECT_EQ(central->writtenHex(), QStringList{frame(Command::GET_ALL_SENSORS_ID)}) << "sent once";
        EXPECT_TRUE(device->isReady()) << "the device answered at once";
        scheduler->advance(1);
        const QStringList expected{frame(Command::GET_ALL_SENSORS_ID),      frame(Command::GET_STATUS),
                                   frame(Command::INFO_ANIMATIONS_MEMORY),  frame(Command::SET_DATE_TIME, clock),
                                   frame(Command::READ_SENSORS_CONDITIONS), frame(Command::READ_OUTPUTS),
                                   frame(Command::READ_CONTROL_TIME)};
        EXPECT_EQ(central->writtenHex(), expected);
        // A literal, because the expected list is built with frame() too and would not show a
        // mistake in it.
        EXPECT_EQ(frame(Command::GET_ALL_SENSORS_ID), "4714aafb");
        EXPECT_TRUE(Registry::get<DataLoggingController>().isBaseDataPollRunning());
        EXPECT_FALSE(device->isConnecting());
        EXPECT_FALSE(device->isConnectingBleWhenFailed());
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(coding->terminalText(), "");
        EXPECT_EQ(controller->runningHandshakes(), 0);
        // The watchdog, when it comes, finds nothing to clear.
        scheduler->advance(DeviceController::kBleHandshakeWatchdogMs);
        EXPECT_TRUE(device->connectionMsgFailed().isEmpty());
        EXPECT_EQ(device->deviceId(), central->deviceAddress());
    }
}

TEST_F(Handshake, ADeviceThatDoesNotAnswerIsDroppedOnceAndTheScanRestarts)
{
    // Set before connecting, so that even the first request gets no reply.
    central->sim().faults().silent = true;
    int hints = 0;
    QObject::connect(&Registry::get<ControlController>(), &ControlController::pythonConnectMessageRequested,
                     [&] { ++hints; });
    int raised = 0;
    MyApp::to().eventHandler.subscribe([&](const EventArgs &) { ++raised; });
    connectDevice();
    // Counted after the connection, so only a scan started by the failure adds to it.
    const int scansBefore = central->discoveryStarts();
    const QString idRequest = frame(Command::GET_ALL_SENSORS_ID);

    // The request goes at 2000 ms and four periods of 400 ms follow, so the give-up falls at 3600
    // ms. The link is dropped then, and no fifth request is written at that moment.
    scheduler->advance(3599);
    EXPECT_EQ(hints, 0);
    EXPECT_EQ(central->disconnectRequests(), 0);
    scheduler->advance(1);
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(central->disconnectRequests(), 1);
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors);
    // The request at 2 s, then the response timer's resends 400 ms apart.
    EXPECT_EQ(central->writeTimes(idRequest), (QList<qint64>{2000, 2400, 2800, 3200}));

    // The message and the new scan come 800 ms after the drop, at 4400 ms, not together with it.
    scheduler->advance(799);
    EXPECT_TRUE(device->connectionMsgFailed().isEmpty());
    EXPECT_EQ(central->discoveryStarts(), scansBefore);
    scheduler->advance(1);
    EXPECT_EQ(device->connectionMsgFailed(), translate("Connection_Failed._Try_again!"));
    EXPECT_EQ(central->discoveryStarts(), scansBefore + 1);
    EXPECT_TRUE(controller->isScanning());
    EXPECT_EQ(controller->runningHandshakes(), 0);

    scheduler->advance(10000);
    EXPECT_EQ(hints, 1);
    // An upper bound only: the first request and at most five resends.
    EXPECT_LE(central->writeTimes(idRequest).size(), 1 + 5);
    EXPECT_TRUE(central->writeTimes(frame(Command::GET_STATUS)).isEmpty()) << "placeholders are no answer";
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(device->isConnecting());
    EXPECT_FALSE(device->isConnectingBleWhenFailed());
}

TEST_F(Handshake, ADeviceThatDropsTheLinkDuringThePollEndsItWithinTheWatchdog)
{
    // The drops fall after the first request, between the resends at 2800 and 3200 ms, and 100 ms
    // before the poll would give up at 3600 ms.
    for (const qint64 dropAt : {2100, 3000, 3500}) {
        SCOPED_TRACE(dropAt);
        TearDown();
        SetUp();
        central->sim().faults().silent = true;
        int hints = 0;
        QObject::connect(&Registry::get<ControlController>(), &ControlController::pythonConnectMessageRequested,
                         [&] { ++hints; });
        connectDevice();
        scheduler->advance(dropAt);
        central->dropLink(central->deviceAddress());
        // Checked with no time advanced: the drop itself clears the connecting state, without
        // waiting for the watchdog.
        EXPECT_FALSE(device->isConnecting());
        EXPECT_EQ(device->deviceId(), "");
        // Taking off dropAt keeps the deadline at the same moment after the connection for each
        // drop, one poll period past the watchdog.
        scheduler->advance(DeviceController::kBleHandshakeWatchdogMs + BluetoothController::kSensorPollMs - dropAt);
        EXPECT_EQ(controller->runningHandshakes(), 0);
        EXPECT_LE(hints, 1);
        EXPECT_EQ(device->connectionMsgFailed(), translate("Connection_Failed._Try_again!"));
        EXPECT_TRUE(central->writeTimes(frame(Command::GET_STATUS)).isEmpty());
    }
}

} // namespace
