/*
 * Drives the device store through its setters and checks the state read back: which fields the two
 * clear calls reset, how sensor ids, hex masks and sample counts are normalised, how rows are
 * found for editing and cropping, and how a unit switch rewrites the sensor entries. The tests
 * work on the fixture's device; the connection watchdog also uses its scheduler, whose time is
 * moved by advance. Sensor entries come from the Sensors catalogue by numeric id, and the same ids
 * name the columns of a row.
 */
#include "DeviceFixture.h"

#include "device/UnitLabelRefresh.h"
#include "protocol/Sensors.h"
#include "protocol/SensorTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace brenlow;
using namespace brenlow::test;

using DeviceStore = DeviceFixture;

// An untouched store already reads "00" as its main mode, the value both clear calls return to,
// and its animation slot is the text "-1", not an empty string.
TEST_F(DeviceStore, FreshState)
{
    EXPECT_EQ(device->mainMode(), "00");
    EXPECT_EQ(device->deviceStatus().animationSlot, "-1");
    EXPECT_EQ(device->deviceStatus().experimentsCount, 0);
    EXPECT_EQ(device->onlineRate(), (Rate{0.0, "", ""}));
}

// Both calls run against one table, so a field that must survive is tested as strictly as one that
// must go. Clearing for a new connection keeps the sensor entries, online ids, rows, rate and
// sample count, which clearDevice drops. Neither call touches the download percentage or the stop
// message.
TEST_F(DeviceStore, ClearOnNewConnectionAgainstClearWhenTheConnectionEnds)
{
    // Gives each field in the table a value its predicate rejects; a field left at its default
    // would look cleared whatever the call did. The online ids have no setter call here because
    // setSensorsId fills them too.
    auto fill = [this] {
        device->setDevice("usb", "usb", "USB");
        device->setDevType("Talvane");
        device->setSnNumber("2023070001");
        device->setOnlineSensorsCode("0003");
        DeviceStatus status;
        status.eventCode = "23";
        device->setDeviceStatus(status);
        device->setSensorsId({30, 21});
        device->appendSensorData(Sensors::getSensorData(30));
        device->addOnlineData(onlineRow(0, {{30, 21.5}, {21, 40}}));
        device->setOnlineRate(Rate{1.0, "1 s", "02"});
        device->setOnlineSamples(100);
        device->addExperimentInfo(ExperimentInformation());
        device->setMainMode("02");
        device->setInfoAnimationsMemory("0100");
        device->setDownloadPercentage(40);
        device->setStopExperimentMsg("Low battery");
    };
    // The predicate tells whether the field is back at its default; the two flags hold the
    // expected answer for each clear call.
    struct Field {
        const char *name;
        std::function<bool(const DeviceController &)> cleared;
        bool byClearDevice;
        bool byClearOnConnection;
    };
    const Field fields[] = {
        {"deviceId", [](auto &d) { return d.deviceId().isEmpty(); }, true, true},
        {"deviceName", [](auto &d) { return d.deviceName().isEmpty(); }, true, true},
        {"connectionType", [](auto &d) { return d.connectionType().isEmpty(); }, true, true},
        {"devType", [](auto &d) { return d.devType().isEmpty(); }, true, true},
        {"snNumber", [](auto &d) { return d.snNumber().isEmpty(); }, true, true},
        {"onlineSensorsCode", [](auto &d) { return d.onlineSensorsCode().isEmpty(); }, true, true},
        {"deviceStatus", [](auto &d) { return d.deviceStatus() == DeviceStatus(); }, true, true},
        {"sensorsId", [](auto &d) { return d.sensorsId().isEmpty(); }, true, true},
        {"experimentsInfo", [](auto &d) { return d.experimentsInfo().isEmpty(); }, true, true},
        {"mainMode", [](auto &d) { return d.mainMode() == "00"; }, true, true},
        {"infoAnimationsMemory", [](auto &d) { return d.infoAnimationsMemory().isEmpty(); }, true, true},
        {"sensorsData", [](auto &d) { return d.sensorsData().isEmpty(); }, true, false},
        {"onlineSensorsId", [](auto &d) { return d.onlineSensorsId().isEmpty(); }, true, false},
        {"onlineData", [](auto &d) { return d.onlineData().isEmpty(); }, true, false},
        {"onlineRate", [](auto &d) { return d.onlineRate() == Rate(); }, true, false},
        {"onlineSamples", [](auto &d) { return d.onlineSamples() == 0; }, true, false},
        {"downloadPercentage", [](auto &d) { return d.downloadPercentage() == 0; }, false, false},
        {"stopExperimentMsg", [](auto &d) { return d.stopExperimentMsg().isEmpty(); }, false, false},
    };
    fill();
    device->clearDevice();
    for (const auto &f : fields)
        EXPECT_EQ(f.cleared(*device), f.byClearDevice) << "clearDevice: " << f.name;
    // Filled again because clearDevice has just emptied most fields, which would otherwise read as
    // cleared by the second call.
    fill();
    device->clearDeviceOnConnection();
    for (const auto &f : fields)
        EXPECT_EQ(f.cleared(*device), f.byClearOnConnection) << "clearDeviceOnConnection: " << f.name;
}

TEST_F(DeviceStore, SensorListsAndMasks)
{
    // Zero and negative ids are dropped, and the filtered list also becomes the online ids.
    device->setSensorsId({30, 0, 21, -1});
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 21}));
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21}));

    device->setSensorsId({30, 21, 51});
    // Bit n of the hex mask selects entry n of sensorsId, lowest bit first: 5 is binary 101, so
    // entries 0 and 2, ids 30 and 51, are online. The mask picks from the full list, not from the
    // current online ids, which is why ff brings 21 back. Bits past the end of the list have no
    // effect.
    device->setOnlineSensorsIdBySensValue("5");
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 51}));
    device->setOnlineSensorsIdBySensValue("ff");
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21, 51}));
    device->setOnlineSensorsIdBySensValue("xyz");
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 21, 51})) << "not hex: unchanged";

    QList<qint64> seventeen;
    for (int i = 1; i <= 17; ++i)
        seventeen << i;
    device->setSensorsId(seventeen);
    device->setOnlineSensorsIdBySensValue("ffff");
    EXPECT_EQ(device->onlineSensorsId().size(), 16) << "entry 16 is beyond a 4-digit mask";

    // A requested count is raised to the next step of 10, 100, 1000 or 10000. An exact step stays,
    // so 1000 is kept while 1001 becomes 10000, and 0 gives the lowest step, 10.
    const std::pair<qint64, qint64> samples[] = {{1001, 10000}, {1000, 1000}, {0, 10}, {11, 100}, {101, 1000}};
    for (auto [given, stored] : samples) {
        device->setOnlineSamples(given);
        EXPECT_EQ(device->onlineSamples(), stored) << given;
    }
}

TEST_F(DeviceStore, ColumnIdsOfJoinedExperiments)
{
    // The last two digits of a joined id are the sensor and the rest is the coefficient: 1000151
    // splits into 51 and 10001, and the name's suffix is 10001 less 10000. The shorter ids 9999
    // and 10001 come back whole from both functions.
    EXPECT_EQ(DeviceController::idCoefficient_getRealId(1000151), 51);
    EXPECT_EQ(DeviceController::idCoefficient_getCoefficient(1000151), 10001);
    EXPECT_EQ(DeviceController::idCoefficient_getDisplayName(1000151), Sensors::getSensorDisplayName(51) + " (1)");
    EXPECT_EQ(DeviceController::idCoefficient_getRealId(9999), 9999);
    EXPECT_EQ(DeviceController::idCoefficient_getCoefficient(9999), 9999);
    EXPECT_EQ(DeviceController::idCoefficient_getRealId(10001), 10001);
    EXPECT_EQ(DeviceController::idCoefficient_getCoefficient(10001), 10001);

    device->setOnlineSensorsIdList({30, 10000, 10001, 1000130});
    // Drops the ids above 10000: 10001 goes along with 1000130, while 10000 itself stays.
    device->resetCoefficientOnlineSensorsId();
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 10000}));

    EXPECT_TRUE(DeviceController::isNotHex("print"));
    EXPECT_FALSE(DeviceController::isNotHex("0aFF"));
    EXPECT_FALSE(DeviceController::isNotHex(""));
}

TEST_F(DeviceStore, RowsCropAndEdit)
{
    // The numbering skips 3 so that row numbers and indexes disagree. An edit looks for the sample
    // number first and falls back to the index: 3 reaches the row numbered 5, at index 3, while 4
    // reaches index 2.
    for (qint64 n : {1, 2, 4, 5})
        device->addOnlineData(onlineRow(n, {{51, 20.0}, {54, 100.0}}));
    device->editOnlineData(3, "51", 33.0);
    EXPECT_EQ(device->onlineData()[3].data[0].value, 33.0) << "no row 3: the row at index 3";
    device->editOnlineData(4, Sensors::getSensorDisplayName(54), 7.0);
    EXPECT_EQ(device->onlineData()[2].data[1].value, 7.0) << "the row numbered 4, the column by name";
    device->editOnlineData(4, "99", 1.0);
    EXPECT_EQ(device->onlineData()[2].data[0].value, 20.0) << "no column: nothing changes";

    device->replaceOnlineDataList({});
    for (qint64 n : {10, 11, 12})
        device->addOnlineData(onlineRow(n, {{51, 20.0}}));
    // With three rows numbered 10 to 12, 3 is neither a sample number nor a valid index, so 3 - 1
    // = 2 picks the last row.
    device->editOnlineData(3, "51", 5.0);
    EXPECT_EQ(device->onlineData()[2].data[0].value, 5.0) << "row - 1 when row is out of range";

    device->replaceOnlineDataList({onlineRow(0, {{51, 1.0}})});
    // With a single row, neither index 3 nor index 2 exists, so the edit is dropped and row 0
    // keeps its value.
    device->editOnlineData(3, "51", 5.0);
    EXPECT_EQ(device->onlineData()[0].data[0].value, 1.0);

    device->replaceOnlineDataList({});
    for (qint64 n = 0; n < 15; ++n)
        device->addOnlineData(onlineRow(n, {{51, 1.0}}));
    // Both bounds are inclusive, leaving 10 - 5 + 1 = 6 rows, and the kept rows hold on to their
    // sample numbers.
    device->cropOnlineData(5, 10);
    ASSERT_EQ(device->onlineData().size(), 6);
    EXPECT_EQ(device->onlineData().first().sampleNumber, 5);
    EXPECT_EQ(device->onlineData().last().sampleNumber, 10);
}

TEST_F(DeviceStore, UnitSwitchesRelabelAndReRange)
{
    device->setSensorsId({51, 30, 84, 25, 85, 54});
    for (qint64 id : device->sensorsId())
        device->appendSensorData(Sensors::getSensorData(id));
    // False selects Fahrenheit: the main and alternative unit keys trade places and the limits are
    // converted too. 257 °F is 125 °C, and -40 is the same on both scales.
    device->changeSensorsDataTempUnitBySettings(false);
    for (const auto &entry : device->sensorsData()) {
        if (entry.ID != 51 && entry.ID != 30)
            continue;
        EXPECT_EQ(entry.unitKey, UnitKey::fahrenheit);
        EXPECT_EQ(entry.altUnitKey, UnitKey::celsius);
        EXPECT_EQ(entry.max, 257);
        EXPECT_EQ(entry.min, -40);
        EXPECT_EQ(entry.unit, "°F");
    }
    // False selects inches. 84 and 25 get a new range with the unit, 85 changes its unit but keeps
    // its limits, and 54, which measures no distance, stays in lx.
    device->changeSensorsDataDistanceUnitBySettings(false);
    for (const auto &entry : device->sensorsData()) {
        if (entry.ID == 84 || entry.ID == 25) {
            EXPECT_EQ(entry.unitKey, UnitKey::inch);
            EXPECT_EQ(entry.max, 166);
        } else if (entry.ID == 85) {
            EXPECT_EQ(entry.unitKey, UnitKey::inchesPerSecond);
            EXPECT_EQ(entry.min, -1100) << "the speed range stays";
        } else if (entry.ID == 54) {
            EXPECT_EQ(entry.unit, "lx");
        }
    }
}

// The watchdog ends a pending connection 4000 ms after it is started, provided its own flag is on.
// Expiry turns that flag off as well, so a later attempt has to set it again or it stays
// connecting.
TEST_F(DeviceStore, BluetoothWatchdogInVirtualTime)
{
    device->setIsConnecting(true);
    device->setIsConnectingBleWhenFailedActive(true);
    device->changeConnectingBleWhenFailed();
    device->changeConnectingBleWhenFailed();
    // Stopping at 3999 and then stepping by 1 pins the exact limit, and shows that the second call
    // at the same moment does not alter it.
    scheduler->advance(3999);
    EXPECT_TRUE(device->isConnecting());
    scheduler->advance(1);
    EXPECT_FALSE(device->isConnecting());
    EXPECT_FALSE(device->isConnectingBleWhenFailed());

    device->setIsConnecting(true);
    device->changeConnectingBleWhenFailed();
    scheduler->advance(4000);
    EXPECT_TRUE(device->isConnecting()) << "the handshake flag was already off: nothing happens";
}

// One bad character is enough, as in "1g". The check has to use the full 16-bit value: 0x0661 cut
// down to its low byte would be 0x61, the letter a, and pass as hex.
TEST_F(DeviceStore, HexCheckTakesEveryCharacterAsItIs)
{
    EXPECT_FALSE(DeviceController::isNotHex("09afAF"));
    EXPECT_FALSE(DeviceController::isNotHex(""));
    // Latin-1 letters above 0x7f, one of them the byte that reads as end-of-file
    // when taken as a signed char, and characters beyond Latin-1.
    for (const QString &text : {QString(QChar(0xe9)), QString(QChar(0xff)), QString(QChar(0x80)),
                                QString(QChar(0x0661)), QString(QChar(0xff21)), QString("1g")})
        EXPECT_TRUE(DeviceController::isNotHex(text)) << text.toStdString();
}

// A language switch re-labels every record that holds a sensor name.
