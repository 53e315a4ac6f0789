// The road from connecting to live values over the Bluetooth link, against the
// device simulator: sensors, status, live values, the slot map and the stored
// control rule, each where the application keeps it.

#include "app/AppBleFixture.h"

#include "AnimationMemorySubsystem.h"
#include "ControlRulesSubsystem.h"

#include "RecordingSubsystem.h"

#include "device/HeldRunStatus.h"
#include "device/SendPath.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

class BleDeviceRoad : public AppBleFixture {
protected:
    // A device found recording sensors 30 and 85 of its three, 100 samples a
    // second, whose next `lostStatuses` status replies are lost.
    void connectToARecordingDevice(int lostStatuses)
    {
        auto &state = central->sim().state();
        state.sensorIds = {30, 84, 85};
        state.sensorsMask = 0x5;
        state.rateCode = 0x05;
        state.samplesCode = 0x03;
        central->sim().faults().onlyOpcode = 0x83;
        central->sim().faults().drop = lostStatuses;
        connectDevice();
        central->sim().recording().takeUp(0);
    }

    const SensorData *sensor(qint64 id) const
    {
        for (const SensorData &s : device->sensorsData())
            if (s.ID == id)
                return &s;
        return nullptr;
    }
};

TEST_F(BleDeviceRoad, ConnectReachesTheReadyStateAndLiveValuesArrive)
{
    auto &state = central->sim().state();
    state.sensorIds = {30, 84, 85};
    state.serialDigits = "23070042";
    state.pinnedRaw[30] = QByteArray::fromHex("00fa");
    state.pinnedRaw[84] = QByteArray::fromHex("1388");
    state.pinnedRaw[85] = QByteArray::fromHex("fbb4");
    auto memory = std::make_unique<devsim::AnimationMemorySubsystem>();
    memory->setSlot(2, 0x03);
    auto rules = std::make_unique<devsim::ControlRulesSubsystem>();
    rules->setConditions(QByteArray::fromHex("a11e00fa"));
    rules->setOutputs(QByteArray::fromHex("c2"));
    central->sim().addSubsystem(std::move(memory));
    central->sim().addSubsystem(std::move(rules));
    // Replies arrive in small pieces, as notifications do.
    central->sim().faults().split = true;

    connectDevice();
    scheduler->advance(5000);
    ASSERT_TRUE(device->isReady());
    EXPECT_FALSE(device->isConnecting());
    EXPECT_EQ(device->connectionType(), "BLE");
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{30, 84, 85}));
    for (const SensorData &s : device->sensorsData())
        EXPECT_EQ(s.name, Sensors::getSensorData(*s.ID).name) << *s.ID;
    EXPECT_EQ(device->snNumber(), "2023070042");
    EXPECT_EQ(device->deviceStatus().firmwareVersion, "1.06");
    EXPECT_EQ(device->infoAnimationsMemory(), "000003" + QString(54, '0'));

    const ControlController &control = Registry::get<ControlController>();
    ASSERT_EQ(control.ifItems().size(), 1);
    EXPECT_EQ(control.ifItems()[0].chosenSensor, 30);
    EXPECT_EQ(control.ifItems()[0].valueA, "25");
    ASSERT_EQ(control.thenItems().size(), 1);
    EXPECT_EQ(control.startH(), "08");
    EXPECT_EQ(control.startM(), "00");
    EXPECT_EQ(control.stopH(), "17");
    EXPECT_EQ(control.stopM(), "30");
    EXPECT_EQ(central->sim().framesReceived(Command::SET_DATE_TIME), 1);
    EXPECT_TRUE(parser->receiveBuffer().isEmpty());

    ASSERT_TRUE(Helpers::writeValue(Command::frame(Command::GET_ALL_SENSORS_VALUES)));
    scheduler->advance(1000);
    ASSERT_NE(sensor(30), nullptr);
    EXPECT_EQ(sensor(30)->value, 25);
    EXPECT_EQ(sensor(84)->value, 500);
    EXPECT_EQ(sensor(85)->value, -110);
    EXPECT_FALSE(device->needGetResponse());
}

// The replies to the connection's status request and to its date and time
// (a status too) are lost, and each sample ends the wait for them: the status
// is asked for again while the samples are held, and once it comes the run is
// shown from its first sample, none lost.
TEST_F(BleDeviceRoad, ADeviceFoundRecordingWhoseFirstStatusIsLostIsShownFromItsFirstSample)
{
    connectToARecordingDevice(2);
    scheduler->advance(6000);
    ASSERT_EQ(device->mainMode(), "01") << "status requests: " << central->sim().framesReceived(Command::GET_STATUS);
    EXPECT_EQ(device->onlineSensorsId(), (QList<qint64>{30, 85}));
    const QList<OnlineData> &rows = device->onlineData();
    ASSERT_EQ(rows.size(), central->sim().recording().samplesSent());
    for (int n = 0; n < rows.size(); ++n)
        ASSERT_EQ(rows[n].sampleNumber, n);
}

// No status reply ever comes: the requests end, the held samples go, and the
// data-logging page says that the device could not be read.
TEST_F(BleDeviceRoad, ADeviceFoundRecordingWhoseStatusNeverComesIsSaidUnreadable)
{
    QStringList messages;
    QObject::connect(&Registry::get<DataLoggingController>(), &DataLoggingController::messageRequested,
                     [&messages](const QString &text, double) { messages << text; });
    connectToARecordingDevice(1000000);
    scheduler->advance(30000);
    EXPECT_EQ(messages, QStringList{translate("Device_could_not_be_read")});
    EXPECT_EQ(device->heldSampleCount(), 0);
    EXPECT_TRUE(device->onlineData().isEmpty());
    const int asked = central->sim().framesReceived(Command::GET_STATUS);
    EXPECT_LE(asked, 1 + HeldRunStatus::kMaxAsks);
    scheduler->advance(30000);
    EXPECT_EQ(central->sim().framesReceived(Command::GET_STATUS), asked) << "no more requests";
    EXPECT_EQ(messages.size(), 1);
}

} // namespace
