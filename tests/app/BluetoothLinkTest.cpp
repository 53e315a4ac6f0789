// Scanning, connecting, notifications and writes of the Bluetooth link over the
// fake central.

#include "app/AppBleFixture.h"

#include "core/Hex.h"
#include "datalogging/actions/DataLoggingView.h"
#include "device/SendPath.h"
#include "device/ble/LowEnergyProvider.h"
#include "protocol/Sensors.h"

#include <QSet>

using namespace brenlow;
using namespace brenlow::test;

namespace {

using BluetoothLink = AppBleFixture;

// Every kind of state is filled before the disconnect, because a field that was empty from the
// start would pass the checks without anything having been cleared.
TEST_F(BluetoothLink, DisconnectingTheConnectedDeviceClearsItsState)
{
    connectDevice();
    scheduler->advance(3000);
    ASSERT_TRUE(device->isReady());
    coding->setIsPythonMode(true);
    coding->setIsInsertedCode(true);
    // Leaves bytes in the receive buffer, so the emptiness check after the disconnect has
    // something to detect.
    parser->pushBuffer("2e69");
    // A recorded sample of every sensor, on screen when the link goes.
    const QList<qint64> columns = device->onlineSensorsId();
    ASSERT_FALSE(columns.isEmpty());
    OnlineData row;
    for (qint64 id : columns) {
        SensorData value = Sensors::getSensorData(id);
        value.value = 1.5;
        row.data.append(value);
    }
    // The disconnect treats the two id lists differently: sensorsId falls back to the
    // placeholders, while onlineSensorsId and the recorded row must match the copies taken here
    // beforehand.
    device->addOnlineData(row);

    link->disconnect(central->deviceAddress());
    EXPECT_EQ(device->deviceId(), "");
    EXPECT_EQ(device->connectionType(), "");
    EXPECT_FALSE(coding->isPythonMode());
    EXPECT_FALSE(coding->isInsertedCode());
    EXPECT_TRUE(parser->receiveBuffer().isEmpty());
    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors);
    EXPECT_FALSE(device->isReady()) << "placeholders are no device";
    EXPECT_EQ(device->onlineSensorsId(), columns) << "the experiment on screen keeps its columns";
    EXPECT_EQ(device->onlineData(), QList<OnlineData>{row});
    EXPECT_FALSE(link->writeValue(frame(Command::GET_STATUS))) << "writes fail until the next connection";
    EXPECT_FALSE(central->isConnected(central->deviceAddress()));
}

// The device stops confirming writes while the link stays up: Record's write
// fails, and the link ends as when the device goes away (the connection
// cleared, the placeholder sensors shown); the device connects again.
TEST_F(BluetoothLink, AWriteTheDeviceNoLongerConfirmsEndsTheLinkAsWhenTheDeviceGoes)
{
    connectDevice();
    scheduler->advance(3000);
    ASSERT_TRUE(device->isReady());
    // Set only once the device is ready, so the connection itself completes and the first write to
    // fail is the one made by "start".
    central->failWrites = true;
    DataLoggingView::generalFunctions(QStringLiteral("start"));
    scheduler->advance(1000);
    EXPECT_EQ(device->deviceId(), "") << "the link stays after a write failed";
    EXPECT_FALSE(central->isConnected(central->deviceAddress()));
    EXPECT_EQ(link->currentLink(), 0u);
    EXPECT_EQ(device->sensorsId(), kPlaceholderSensors);

    // Confirmation has to work again before reconnecting, since the new connection would otherwise
    // run into the same failure.
    central->failWrites = false;
    connectDevice();
    scheduler->advance(3000);
    EXPECT_TRUE(device->isReady());
}

TEST_F(BluetoothLink, WritesThePlainOrTheFramedFormByFirmware)
{
    connectDevice();
    scheduler->advance(3000);
    ASSERT_TRUE(device->isReady());
    // The simulated device stops answering, so no status reply can replace the firmware version
    // set by hand below.
    central->sim().faults().silent = true;

    DeviceStatus status = device->deviceStatus();
    status.firmwareVersion = "1.05";
    device->setDeviceStatus(status);
    coding->setIsPythonMode(true);
    central->clearWrites();
    ASSERT_TRUE(link->writeValue("4714"));
    ASSERT_TRUE(link->writeValue("AB", true));
    // Without the flag the string is read as hex, so "4714" goes out as the two bytes 47 14. With
    // it the characters themselves are sent: 'A' is 0x41 and 'B' is 0x42, hence "4142".
    EXPECT_EQ(central->writtenHex(), (QStringList{"4714", "4142"}));

    status.firmwareVersion = "1.06";
    device->setDeviceStatus(status);
    const QString framed = Hex::encode(*Helpers::getDataForWriteValueBle("4714", false));
    // Guards the comparison below: if the helper returned its input unchanged, the plain form
    // would pass for the framed one. Python mode is still on here, so the version step from 1.05
    // to 1.06 alone switches the form.
    ASSERT_NE(framed, "4714");
    central->clearWrites();
    ASSERT_TRUE(link->writeValue("4714"));
    EXPECT_EQ(central->writtenHex(), QStringList{framed});

    central->clearWrites();
    // "471" has an odd number of digits and "47zz" has characters that are not hex. Both must be
    // refused whole in either mode, with not even the valid leading byte 47 written.
    for (bool python : {false, true}) {
        coding->setIsPythonMode(python);
        EXPECT_FALSE(link->writeValue("471"));
        EXPECT_FALSE(link->writeValue("47zz"));
    }
    EXPECT_TRUE(central->writes().isEmpty());
}

} // namespace
