/*
 * Checks the packing of the device settings into two bytes, first against fixed numbers and then
 * by a round trip. The first test needs no device: it compares the whole command, its checksum and
 * the handling of malformed bit strings. The second puts the packed bytes into a status reply and
 * reads the settings back through the fixture's parser.
 */
#include "DeviceFixture.h"

#include "protocol/SenderParser.h"
#include "settings/DeviceSettingsBytes.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

// Pads to two digits, so 9 gives "09"; a single digit would shift everything behind it in the
// frame.
QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')); }

} // namespace

TEST(DeviceSettingsBytes, RestoreValuesAndEveryFieldAtItsTop)
{
    const DeviceSettingsValues restore;
    EXPECT_EQ(deviceSettingsCommand(restore), "4714dd51096e");
    // The checksum brings the byte sum to a multiple of 0x100: 47+14+dd+51+09 is 0x192, and 0x6e
    // more makes 0x200.
    EXPECT_EQ(SenderParser::checksumOfHex("4714dd5109").value_or(""), "6e");

    DeviceSettingsValues top;
    top.speaker = false;
    top.temperatureUnitIsC = false;
    top.distanceIsCm = false;
    top.autoOff = "11";
    top.autoDim = "11";
    top.barDisplayRate = "11";
    top.displayBrightness = "10";
    top.speakerVolume = "111";
    EXPECT_EQ(deviceSettingsByte1(top), 0x7e);
    // Volume 111 fills the low three bits (0x07) and brightness 10 the two above them (0x10).
    EXPECT_EQ(deviceSettingsByte2(top), 0x77);
    const QString command = deviceSettingsCommand(top);
    EXPECT_EQ(command.left(10), "4714dd7e77");
    // "?" can't match, so a missing checksum fails here.
    EXPECT_EQ(command.mid(10), SenderParser::checksumOfHex(command.left(10)).value_or("?"));

    DeviceSettingsValues bad;
    bad.speakerVolume = "1111"; // never spills into the brightness field
    bad.autoDim = "2x";
    // The restore byte 0x09 without its volume bit: the overlong volume counts as 0, and the
    // brightness keeps its 0x08.
    EXPECT_EQ(deviceSettingsByte2(bad), 0x08);
    EXPECT_EQ(deviceSettingsByte1(bad) & 0x60, 0);
}

using DeviceSettingsRoundTrip = DeviceFixture;

// Every field, set alone to a non-default value, comes back through the status
// reply's parser into the same setting.
TEST_F(DeviceSettingsRoundTrip, EveryFieldThroughTheStatusReply)
{
    connectUsb();
    struct Case {
        const char *name;
        std::function<void(DeviceSettingsValues &)> change;
    };
    const std::vector<Case> cases = {
        {"speaker", [](auto &v) { v.speaker = false; }},
        {"celsius", [](auto &v) { v.temperatureUnitIsC = false; }},
        {"cm", [](auto &v) { v.distanceIsCm = false; }},
        {"autoOff", [](auto &v) { v.autoOff = "01"; }},
        {"autoDim", [](auto &v) { v.autoDim = "11"; }},
        {"volume", [](auto &v) { v.speakerVolume = "110"; }},
        {"brightness", [](auto &v) { v.displayBrightness = "10"; }},
        {"barRate", [](auto &v) { v.barDisplayRate = "11"; }},
    };
    // The cases share one fixture, so each reply must also bring the field changed by the case
    // before back to its default.
    for (const auto &c : cases) {
        DeviceSettingsValues v;
        c.change(v);
        StatusFields s;
        s.settingsByte1 = hex2(deviceSettingsByte1(v));
        s.settingsByte2 = hex2(deviceSettingsByte2(v));
        feed(s.frame());
        // All eight are compared each time, which also catches a field that lands in another's
        // bits.
        EXPECT_EQ(landing->speaker(), v.speaker) << c.name;
        EXPECT_EQ(landing->temperatureUnitIsC(), v.temperatureUnitIsC) << c.name;
        EXPECT_EQ(landing->distanceIsCm(), v.distanceIsCm) << c.name;
        EXPECT_EQ(landing->autoOff(), v.autoOff) << c.name;
        EXPECT_EQ(landing->autoDim(), v.autoDim) << c.name;
        EXPECT_EQ(landing->speakerVolume(), v.speakerVolume) << c.name;
        EXPECT_EQ(landing->displayBrightness(), v.displayBrightness) << c.name;
        EXPECT_EQ(landing->barDisplayRate(), v.barDisplayRate) << c.name;
    }
}
