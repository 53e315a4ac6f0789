/*
 * Feeds status frames through the USB fixture and checks what each one leaves in the device state,
 * the settings, the serial-number event and the frames sent back. Each test links up with
 * connectUsb() before its first feed(), then alters only the StatusFields members it cares about
 * and lets the rest keep their defaults. Delayed sends show up only once the virtual clock is
 * advanced.
 */
#include "device/DeviceFixture.h"

#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"

using namespace brenlow;
using namespace brenlow::test;

using StatusReply = DeviceFixture;

TEST_F(StatusReply, FieldsFirmwareModelAndSerialNumber)
{
    connectUsb();
    // Two digits of major, two of minor: the major loses its leading zero and the minor keeps both
    // digits, so "0210" reads 2.10, not 2.1.
    const std::pair<const char *, const char *> firmware[] = {{"0105", "1.05"}, {"1203", "12.03"}, {"0210", "2.10"}};
    for (const auto &[given, shown] : firmware) {
        StatusFields s;
        s.firmware = given;
        feed(s.frame());
        EXPECT_EQ(device->deviceStatus().firmwareVersion, shown) << given;
    }
    EXPECT_EQ(device->devType(), "Talvane");
    EXPECT_EQ(device->snNumber(), "2023070001");

    // The earlier frames left a known name behind, so the empty result shows that an unknown code
    // clears it.
    StatusFields unknown;
    unknown.devTypeCode = "ab";
    feed(unknown.frame());
    EXPECT_EQ(device->devType(), "");
    EXPECT_EQ(CommonFunctions::versionCodeToString("fa"), "Caddow");
    EXPECT_EQ(CommonFunctions::versionCodeToString("aa"), "Fennick Wistam");
}

TEST_F(StatusReply, HardwareVersionOfTheDeviceType)
{
    // The digit after a lower-case "a" becomes the major version, as a5 gives 5.01. The match is
    // exact: "A3", "a" and "a31" all give an empty text.
    const std::pair<const char *, const char *> versions[] = {
        {"a1", "1.01"}, {"a2", "2.01"}, {"a5", "5.01"}, {"a9", "9.01"}, {"af", "unknown"},
        {"ab", ""},     {"a0", ""},     {"aa", ""},     {"fa", ""},     {"A3", ""},
        {"a", ""},      {"a31", ""},    {"", ""}};
    for (const auto &[code, version] : versions)
        EXPECT_EQ(Helpers::castingDevType(code), version) << code;

    // Without an argument the code comes from the stored status, so this check has to run before
    // any frame is fed.
    EXPECT_EQ(Helpers::castingDevType(), "") << "no status yet";
    connectUsb();
    feed(StatusFields().frame());
    EXPECT_EQ(Helpers::castingDevType(), "3.01") << "the connected device's type, a3";
}

TEST_F(StatusReply, SettingsBytesMirrorIntoTheSettings)
{
    connectUsb();
    StatusFields s;
    s.settingsByte1 = "05"; // 0000 0101: speaker on, Celsius, inches, auto off 00, auto dim 00
    // Fields are packed from the low end: bits 0-2 volume, 3-4 brightness, 5-6 bar rate.
    s.settingsByte2 = "2b"; // 0010 1011: volume 011, brightness 01, bar rate 01
    // Starts from the opposite value, so that the frame alone can have switched the speaker on.
    landing->setSpeaker(false);
    feed(s.frame());
    EXPECT_TRUE(landing->speaker());
    EXPECT_TRUE(landing->temperatureUnitIsC());
    EXPECT_FALSE(landing->distanceIsCm());
    EXPECT_EQ(landing->autoOff(), "00");
    EXPECT_EQ(landing->autoDim(), "00");
    EXPECT_EQ(landing->speakerVolume(), "011");
    EXPECT_EQ(landing->displayBrightness(), "01");
    EXPECT_EQ(landing->barDisplayRate(), "01");

    // Only bit 1 is set, so speaker, temperature and distance all flip from the previous frame.
    s.settingsByte1 = "02"; // Fahrenheit, centimetres, speaker off
    feed(s.frame());
    EXPECT_FALSE(landing->speaker());
    EXPECT_FALSE(landing->temperatureUnitIsC());
    EXPECT_TRUE(landing->distanceIsCm());
}

TEST_F(StatusReply, TheSerialNumberPageMirrorsOnlyTheSpeakerAndGetsItsEvent)
{
    connectUsb();
    serialNumber->setIsSerialNumberView(true);
    QString echoed;
    // The callback writes to a local of this test, so it clears the event's subscribers as soon as
    // it has run.
    MyApp::to().snNumberEventHandler.subscribe([&](const SnNumberArgs &a) {
        echoed = a.snNumber;
        MyApp::to().snNumberEventHandler.clear();
    });
    StatusFields s;
    s.settingsByte1 = "02"; // Fahrenheit, speaker off
    s.settingsByte2 = "2b";
    feed(s.frame());
    EXPECT_FALSE(landing->speaker());
    EXPECT_TRUE(landing->temperatureUnitIsC()) << "units are not mirrored on the serial-number page";
    // Byte 2b would have given 011, as in the test above; 001 shows it was not applied.
    EXPECT_EQ(landing->speakerVolume(), "001");
    EXPECT_EQ(echoed, "2023070001");
}

// Event 44 starts the download asked for: its first packet 100 ms later. One
// that no download asked for is a transfer nobody waits for: it is ended.
TEST_F(StatusReply, Event44AsksForTheFirstPacketAfter100Ms)
{
    connectUsb();
    const QString command = frame(Command::DOWNLOAD_STORED_DATA, "01");
    Talvane::startDownload(command);
    ASSERT_EQ(usb.frames, QStringList{command});
    usb.frames.clear();
    StatusFields s;
    s.eventCode = "44";
    feed(s.frame());
    EXPECT_TRUE(usb.frames.isEmpty());
    scheduler->advance(100);
    EXPECT_EQ(usb.frames, QStringList{frame(Command::DOWNLOADING_NEXT_PACKET)});

    // The same frame now meets no download. Frames are cleared after the abandon, so only the
    // answer to the status is compared.
    Talvane::abandonDownload(QString());
    usb.frames.clear();
    feed(s.frame());
    scheduler->advance(1000);
    EXPECT_EQ(usb.frames, QStringList{frame(Command::DOWNLOADING_TERMINATE)});
}

TEST_F(StatusReply, ADeviceWithoutTemperatureOrDistanceSensorsIsStillStored)
{
    connectUsb();
    giveSensors({54, 21});
    StatusFields s;
    s.settingsByte1 = "06"; // Fahrenheit and inches
    s.eventCode = "23";
    feed(s.frame());
    EXPECT_FALSE(landing->temperatureUnitIsC());
    EXPECT_FALSE(landing->distanceIsCm());
    EXPECT_EQ(device->deviceStatus().eventCode, "23");
}

TEST_F(StatusReply, LabelsStillShowingTheOtherUnitAreRepaired)
{
    connectUsb();
    giveSensors({51});
    // The setting is already Fahrenheit before the frame arrives, so the repair cannot depend on
    // the setting changing.
    landing->setTemperatureUnitIsC(false);
    // The sensor's label still says Celsius although the setting is Fahrenheit.
    SensorData stale = Sensors::getSensorData(51);
    stale.unitKey = UnitKey::celsius;
    stale.refreshLocalizedUnitLabels();
    device->replaceSensorsData({stale});
    StatusFields s;
    s.settingsByte1 = "03"; // Fahrenheit
    feed(s.frame());
    EXPECT_EQ(device->sensorsData()[0].unit, "°F");
}
