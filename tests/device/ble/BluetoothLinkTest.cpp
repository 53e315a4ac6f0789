// Scanning, connecting, notifications and writes of the Bluetooth link over the
// fake central.

#include "BleFixture.h"

#include "core/Hex.h"
#include "device/SendPath.h"
#include "device/ble/LowEnergyProvider.h"

#include <QSet>

using namespace brenlow;
using namespace brenlow::test;

namespace {

using BluetoothScan = BleFixture;
using BluetoothLink = BleFixture;

// Drives scanning, connecting, writing and notifications through the fake central in virtual time.
// Advertisements fill the scan list, a connect looks its id up there, and the handshake goes on
// after "connected" has been reported. Events the central queues arrive only when the scheduler
// runs, so a test calls runDue or advance before it checks; dropLink and notifyFrom emit at once.
// Tests that need a ready device let 3000 ms pass after connecting.
QStringList names(const QList<BluetoothScanResult> &results)
{
    QStringList out;
    for (const auto &r : results)
        out << r.name;
    return out;
}

TEST_F(BluetoothScan, ListsTheDeviceFamiliesByTheirCaseSensitivePrefix)
{
    link->startScan();
    EXPECT_TRUE(controller->isScanning());
    // Three names match. The others fail by case ("velmora 3", "FENNICK"), by having the family
    // name in a later place ("My Velmora"), or by having none.
    const QStringList seen{"Velmora", "Talvane 2", "Fennick-X", "velmora 3", "My Velmora", "FENNICK", "", "Phone"};
    // Each name gets its own address, since a second sighting of one address would update the
    // earlier entry instead of adding one.
    for (int i = 0; i < seen.size(); ++i)
        see(seen[i], QStringLiteral("00:00:00:00:00:%1").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(names(controller->scanResults()), (QStringList{"Velmora", "Talvane 2", "Fennick-X"}));
    link->stopScan();
    EXPECT_FALSE(controller->isScanning());
    see("Velmora 9", "00:00:00:00:00:99");
    EXPECT_EQ(controller->scanResults().size(), 3) << "nothing is reported once the scan has stopped";
}

TEST_F(BluetoothScan, ADeviceSeenAgainKeepsItsPlaceWithItsNewValues)
{
    link->startScan();
    see("Velmora A", "A", -80, {QByteArray("\x01\x02", 2), QByteArray("\x09", 1)});
    see("Velmora B", "B", -70);
    // This sighting carries no manufacturer data, and the entry must lose its old data rather than
    // keep it: the newest advertisement replaces all values while the position stays.
    see("Velmora A2", "A", -40);
    ASSERT_EQ(controller->scanResults().size(), 2);
    const BluetoothScanResult &a = controller->scanResults()[0];
    EXPECT_EQ(a.name, "Velmora A2");
    EXPECT_EQ(a.rssi, -40);
    EXPECT_EQ(a.manufacturerData, std::nullopt);
    see("Velmora A", "A", -50, {QByteArray("\x01\x02", 2), QByteArray("\x09", 1)});
    EXPECT_EQ(controller->scanResults()[0].manufacturerData, QByteArray("\x01\x02", 2)) << "only the first entry";
    EXPECT_EQ(controller->scanResults()[0].deviceId, "A");
    EXPECT_EQ(controller->scanResults()[0].peripheral, "A");
}

TEST_F(BluetoothScan, ResultEqualityHashAndText)
{
    const BluetoothScanResult r{"Velmora 1", "AA:BB", QByteArray("\x01\xff", 2), "AA:BB", -61};
    BluetoothScanResult same = r;
    EXPECT_EQ(r, same);
    EXPECT_EQ(qHash(r), qHash(same));
    // Each function changes exactly one field, so a comparison that skips a field fails here. A
    // new field of the result needs its own entry.
    for (auto change : std::initializer_list<std::function<void(BluetoothScanResult &)>>{
             [](auto &x) { x.name += "x"; }, [](auto &x) { x.deviceId += "x"; },
             [](auto &x) { x.manufacturerData.reset(); }, [](auto &x) { x.peripheral += "x"; },
             [](auto &x) { x.rssi = -60; }}) {
        BluetoothScanResult other = r;
        change(other);
        EXPECT_NE(r, other);
    }
    EXPECT_EQ(QSet<BluetoothScanResult>({r, same}).size(), 1);
    // The byte 0xff must print as 255; printed through a signed char it would show as -1.
    EXPECT_EQ(r.toString(),
              "EDScanResult(name: Velmora 1, deviceId: AA:BB, _peripheral: AA:BB, _manufacturerData: [1, 255], rssi: -61)");
    BluetoothScanResult none = r;
    none.manufacturerData.reset();
    EXPECT_TRUE(none.toString().contains("_manufacturerData: null,"));
}

TEST_F(BluetoothScan, TrimsTheListWhenTheDeviceListOpens)
{
    link->startScan();
    see("Velmora 1", "A");
    see("Talvane 2", "B");
    see("Velmora 1", "C");
    // With a device connected, the trim goes by name: "Talvane 2" stays and both "Velmora 1"
    // entries go.
    device->setDevice("B", "Talvane 2", "BLE");
    controller->resetScanResult();
    EXPECT_EQ(names(controller->scanResults()), QStringList{"Talvane 2"});

    see("Velmora 1", "A");
    // The connected id is C, but the list holds only A under that name. The entry that stays is
    // therefore A, which shows that the id plays no part in this trim.
    device->setDevice("C", "Velmora 1", "BLE");
    controller->resetScanResult();
    EXPECT_EQ(controller->scanResults().size(), 1) << "the first entry of that name keeps its id";
    EXPECT_EQ(controller->scanResults()[0].deviceId, "A");

    see("Talvane 2", "B");
    see("Velmora 1", "C");
    // This variant goes by id instead: A has the connected name too, yet only C stays.
    controller->resetScanResultExceptConnected();
    ASSERT_EQ(controller->scanResults().size(), 1);
    EXPECT_EQ(controller->scanResults()[0].deviceId, "C");

    device->clearDevice();
    controller->resetScanResult();
    EXPECT_TRUE(controller->scanResults().isEmpty()) << "nothing connected: the list empties";
}

TEST_F(BluetoothLink, ConnectsOnlyListedIdsAndDiscoversTheServicesFirst)
{
    // Nothing has been scanned yet, so the link does not know this id and must not pass the
    // request on to the central.
    link->connect(central->deviceAddress());
    scheduler->runDue();
    EXPECT_FALSE(central->isConnected(central->deviceAddress())) << "not in the scan list";
    EXPECT_EQ(device->deviceId(), "");

    // The command link sits first here: it is found by its UUID, not its place.
    std::rotate(central->services.begin(), central->services.begin() + 2, central->services.end());
    connectDevice();
    EXPECT_EQ(device->deviceId(), central->deviceAddress());
    EXPECT_EQ(device->deviceName(), "Velmora 12");
    EXPECT_EQ(device->connectionType(), "BLE");
    EXPECT_EQ(link->provider()->services().size(), 3) << "discovered before \"connected\" was reported";
    EXPECT_EQ(central->notificationEnables(), 1);
    EXPECT_TRUE(device->isConnectingBleWhenFailed());
}

TEST_F(BluetoothLink, WithoutTheCommandLinkNothingIsWrittenAndTheWatchdogEndsTheAttempt)
{
    // The command link is the last of the default services, so this leaves a device that connects
    // but offers neither the write nor the notify characteristic.
    central->services.removeLast();
    connectDevice();
    EXPECT_EQ(central->notificationEnables(), 0);
    EXPECT_FALSE(link->writeValue("4714aafb"));
    // The wait has to outlast the watchdog, which is what clears the connecting state and sets the
    // failure message here.
    scheduler->advance(4400);
    EXPECT_TRUE(central->writes().isEmpty());
    EXPECT_FALSE(device->isConnecting());
    EXPECT_FALSE(device->connectionMsgFailed().isEmpty());
}

// A write the device does not confirm loses its command, not the link: the
// link ends only after kFailedWritesToDrop of them in a row, and a confirmed
// write between them starts the count again.
TEST_F(BluetoothLink, OnlyRepeatedUnconfirmedWritesEndTheLink)
{
    const int drop = LowEnergyProvider::kFailedWritesToDrop;
    // With a limit of 1, drop - 1 would be 0 and the runs below would write nothing, so the test
    // would prove nothing.
    ASSERT_GT(drop, 1);
    connectDevice();
    scheduler->advance(3000);
    ASSERT_TRUE(device->isReady());
    central->sim().faults().silent = true; // only the link's own answers come
    const QString status = frame(Command::GET_STATUS);
    // The failure of a write is told on a later turn, so each write is followed by runDue to have
    // it counted before the next. The ASSERT inside leaves only this lambda, not the test.
    const auto writeUnconfirmed = [&](int count) {
        central->failNextWrites = count;
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(link->writeValue(status));
            scheduler->runDue();
        }
    };

    writeUnconfirmed(drop - 1);
    // This confirmed write must reset the count. Without the reset the two runs would add up to 2
    // * (drop - 1), which reaches the limit for any drop of 2 or more; with a limit of 3, for
    // instance, 2 + 2 = 4.
    ASSERT_TRUE(link->writeValue(status));
    scheduler->runDue();
    writeUnconfirmed(drop - 1);
    EXPECT_EQ(device->deviceId(), central->deviceAddress());
    EXPECT_TRUE(central->isConnected(central->deviceAddress()));
    EXPECT_NE(link->currentLink(), 0u);
    central->clearWrites();
    EXPECT_TRUE(link->writeValue(status));
    scheduler->runDue();
    EXPECT_EQ(central->writes().size(), 1) << "the link still carries commands";

    // The confirmed write just before set the count back to zero, so a full run of drop failures
    // is needed to end the link.
    writeUnconfirmed(drop);
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_FALSE(central->isConnected(central->deviceAddress()));
    EXPECT_EQ(link->currentLink(), 0u);
}

TEST_F(BluetoothLink, ASecondConnectAfterADropKeepsOneSubscription)
{
    connectDevice();
    // The drop is emitted inside this call, so its effect can be checked without running the
    // scheduler.
    central->dropLink(central->deviceAddress());
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_EQ(central->connectionListeners(), 1);
    device->setIsConnecting(true);
    link->connect(central->deviceAddress());
    EXPECT_EQ(central->connectionListeners(), 1);
    scheduler->runDue();
    EXPECT_EQ(device->deviceId(), central->deviceAddress());
    // The handshake of the dropped link is still in its settle wait, so for a moment both are
    // running.
    EXPECT_EQ(controller->runningHandshakes(), 2);
    scheduler->advance(BluetoothController::kSettleMs);
    EXPECT_EQ(controller->runningHandshakes(), 1) << "the first one leaves the new link alone";
    scheduler->advance(BluetoothController::kSensorPollMs);
    EXPECT_TRUE(device->isReady());
    EXPECT_FALSE(device->isConnecting());
    EXPECT_TRUE(central->isConnected(central->deviceAddress()));
    // A single sensor query shows that the first handshake ended without sending anything on the
    // new link.
    EXPECT_EQ(central->writeTimes(frame(Command::GET_ALL_SENSORS_ID)).size(), 1);
}

TEST_F(BluetoothLink, DisconnectingAnotherIdOnlyStopsTheNotifications)
{
    link->startScan();
    // The other id has to be in the scan list, or the calls for it would be about an unknown
    // device.
    see("Velmora 7", "OTHER");
    connectDevice();
    scheduler->advance(3000);
    ASSERT_TRUE(device->isReady());
    const auto sensors = device->sensorsId();

    link->disconnect("OTHER");
    EXPECT_EQ(device->deviceId(), central->deviceAddress());
    EXPECT_EQ(device->sensorsId(), sensors);
    // A valid frame that would fill the animation memory with ones if it were heard. The memory
    // staying at zeros is the proof that notifications are off, although the device is still
    // connected.
    const QString frameHex = *SenderParser::withChecksum("2e6970" + QString(60, '1'));
    central->notifyFrom(central->deviceAddress(), LowEnergyProvider::kNotifyUuid, Hex::decode(frameHex).value());
    EXPECT_EQ(device->infoAnimationsMemory(), QString(60, '0')) << "no longer listened to";
}

TEST_F(BluetoothLink, AnotherDevicesDisconnectedEventOnlyClearsConnectingAndTheBuffer)
{
    link->startScan();
    see("Velmora 7", "OTHER");
    connectDevice();
    scheduler->advance(3000);
    ASSERT_TRUE(device->isReady());

    // A failed attempt on another device while this one stays connected.
    central->failNextConnect = true;
    device->setIsConnecting(true);
    link->connect("OTHER");
    // The failed connect is still queued, so this half reply is in the buffer when the event
    // arrives and must be gone afterwards.
    parser->pushBuffer("2e69");
    scheduler->runDue();
    EXPECT_FALSE(device->isConnecting());
    EXPECT_TRUE(parser->receiveBuffer().isEmpty());
    EXPECT_EQ(device->deviceId(), central->deviceAddress());
    EXPECT_TRUE(device->isReady());
}

TEST_F(BluetoothLink, NotificationsReachTheParserOnlyFromTheConnectedDevicesReplyChannel)
{
    connectDevice();
    scheduler->advance(3000);
    // With the simulator silent, the only bytes that can reach the buffer are those injected
    // below.
    central->sim().faults().silent = true;
    const QString addr = central->deviceAddress();
    // The first has the right channel but the wrong device, the second the right device but the
    // wrong channel. Only the third, with both right, may get through.
    central->notifyFrom("OTHER", LowEnergyProvider::kNotifyUuid, QByteArray("\x2e\x69\x81", 3));
    central->notifyFrom(addr, LowEnergyProvider::kWriteUuid, QByteArray("\x2e\x69\x81", 3));
    EXPECT_TRUE(parser->receiveBuffer().isEmpty());
    central->notifyFrom(addr, LowEnergyProvider::kNotifyUuid, QByteArray("\x2e\x69\x81", 3));
    EXPECT_EQ(parser->receiveBuffer(), "2e6981");
}

} // namespace
