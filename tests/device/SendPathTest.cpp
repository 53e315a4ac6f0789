/*
 * Checks what the send helpers build and where their frames go, using recording links and virtual
 * time. The sensor list held by the device decides the sensor mask in a frame, and its connection
 * type decides which link receives a write. A write that expects an answer also starts a response
 * timer, which the tests inspect through the device.
 */
#include "DeviceFixture.h"

#include "device/DeviceSensorTables.h"
#include "core/Hex.h"

using namespace brenlow;
using namespace brenlow::test;

using SendPath = DeviceFixture;

TEST_F(SendPath, GoldenFrames)
{
    // A sensor's bit is its place in this list, not its id: 30 is bit 0, 21 bit 1 and 20 bit 2, so
    // {20, 30} gives 1 + 4 = 5 and {21} gives 2.
    device->setSensorsId({30, 21, 20});
    const QString setup = *SenderParser::withChecksum("471411" + Helpers::getSensValueBySensorsID({20, 30}) +
                                                      "0301" + "000000000000000000");
    EXPECT_EQ(setup.size(), 38) << "a 19-byte frame";
    EXPECT_EQ(setup.left(36), "471411000000050301000000000000000000");
    EXPECT_EQ(SenderParser::checksumOfHex(setup.left(36)), setup.right(2));
    EXPECT_EQ(Helpers::getSensValueBySensorsID({21}), "00000002");

    device->setSensorsId({51, 21, 54});
    EXPECT_EQ(Helpers::getSensValueBySensorsID({21}), "00000002");
    EXPECT_EQ(Helpers::getSensValueBySensorsID({51, 54}), "00000005");
}

TEST_F(SendPath, WritesGoToTheLinkOfTheConnection)
{
    EXPECT_FALSE(Helpers::writeValue(frame(Command::GET_STATUS))) << "nothing connected";
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_FALSE(device->needGetResponse()) << "no timer without a connection";
    EXPECT_EQ(scheduler->pendingCount(), 0u);

    connectUsb();
    EXPECT_TRUE(Helpers::writeValue(frame(Command::GET_STATUS)));
    EXPECT_EQ(usb.frames, QStringList{"47141095"});
    EXPECT_TRUE(device->needGetResponse());

    EXPECT_FALSE(Helpers::writeValue("47141")) << "odd length";
    EXPECT_FALSE(Helpers::writeValue("4714zz")) << "not hex";
    // These arguments let through text that the hex check would refuse, as it refused "4714zz".
    // The two refused writes left no frame, hence the count of 2 below.
    EXPECT_TRUE(Helpers::writeValue("print(1)", 400, true, false)) << "program text goes as it is";
    EXPECT_EQ(usb.frames.size(), 2);

    feed(reply("6d" + QString(12, '0'))); // answered: the next goes at once
    // Changing the connection type is enough to move the next write from the USB link to the
    // Bluetooth one.
    device->setDevice("A1", "Velmora", "BLE");
    Helpers::writeValue(frame(Command::GET_ALL_SENSORS_ID));
    EXPECT_EQ(ble.frames, QStringList{"4714aafb"});
}

TEST_F(SendPath, AWriteWithoutTimerLeavesTheRunningTimerAlone)
{
    connectUsb();
    Helpers::writeValue(frame(Command::GET_STATUS));
    const auto timer = device->responseTimer();
    scheduler->advance(400);
    EXPECT_EQ(device->tryResponseCounter(), 1);
    // The same timer handle and an unchanged try count show that this write neither restarted the
    // pending wait nor reset its retries.
    Helpers::writeValue("0D", 400, false, false);
    EXPECT_EQ(device->responseTimer(), timer);
    EXPECT_EQ(device->tryResponseCounter(), 1);
}

TEST_F(SendPath, NewFirmwareVersion)
{
    // The limit lies between 1.05 and 1.06. An empty or non-numeric version counts as not new.
    const std::pair<const char *, bool> cases[] = {{"1.06", true}, {"1.05", false}, {"", false},
                                                   {"1.0a", false}, {"12.03", true}};
    for (const auto &[firmware, expected] : cases) {
        DeviceStatus status;
        status.firmwareVersion = QString::fromLatin1(firmware);
        device->setDeviceStatus(status);
        EXPECT_EQ(Helpers::isNewFirmwareVersion(), expected) << firmware;
    }
}
