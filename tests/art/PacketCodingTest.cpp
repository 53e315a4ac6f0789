#include "art/AnimationPackets.h"
#include "composer/ComposerController.h"
#include "composer/ToneCode.h"
#include "protocol/SenderParser.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brenlow;

TEST(ToneCode, ToneBytes)
{
    const struct {
        Tone tone;
        quint8 byte;
    } cases[] = {
        {{6, 4}, 0x41},  // C of 4
        {{21, 16}, 0xf0}, // D# of 16
        {{0, 6}, 0x91},  // rest of 6
        {{3, 2}, 0x11},  // below 5: written as a rest
        {{36, 12}, 0xdf}, // highest tone the 5 bits carry
        {{37, 2}, 0x11}, // would spill into the length bits: a rest
        {{10, 10}, 0xe5}, // a length outside the table: the longest code
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToneCode::toneByte(c.tone), c.byte) << c.tone.tone << "/" << c.tone.length;
}

TEST(ToneCode, VolumeCodeStaysInTheDevicesRange)
{
    const std::pair<double, int> cases[] = {{0.3, 0}, {0.4, 1}, {0.7, 4}, {1.0, 7}, {0.0, 0}, {2.5, 7},
                                            {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto &[volume, code] : cases)
        EXPECT_EQ(ToneCode::volumeCode(volume), code) << volume;
    EXPECT_DOUBLE_EQ(ToneCode::volumeFromCode(4), 0.7);
}

TEST(ToneCode, SoundBlock)
{
    EXPECT_EQ(ToneCode::soundBlock(0.4, {}), "01" + QString("ff").repeated(127));
    EXPECT_EQ(ToneCode::soundBlock(0.4, {{6, 4}}), "0141" + QString("ff").repeated(126));

    // More notes than the block holds: the first 127, no end mark.
    QList<Tone> long_(130, Tone{6, 4});
    long_[126] = Tone{7, 4};
    const QString block = ToneCode::soundBlock(1.0, long_);
    EXPECT_EQ(block.size(), 256);
    EXPECT_EQ(block.left(2), "07");
    EXPECT_EQ(block.right(2), "42");
}

TEST(ComposerBits, LengthsAndTonesOfToneBytes)
{
    EXPECT_EQ(ComposerController::stringBitsToToneLength("111"), 16);
    EXPECT_EQ(ComposerController::stringBitsToToneLength("000"), 2);
    EXPECT_EQ(ComposerController::stringBitsToToneLength("110"), 12);
    EXPECT_EQ(ComposerController::stringBitsToToneLength("x"), 16);

    ComposerController composer;
    composer.addTonsFromBits("001", "00001"); // "21"
    composer.addTonsFromBits("010", "10001"); // "51"
    composer.addTonsFromBits("111", "10001"); // "f1"
    composer.addTonsFromBits("111", "11111");
    const QList<Tone> expected = {{6, 3}, {0, 4}, {0, 16}, {36, 16}};
    EXPECT_EQ(composer.tonsList(), expected);
    composer.updateComposerRate();
    EXPECT_DOUBLE_EQ(composer.composerRate(), 2.44); // 39 sixteenths
}

TEST(AnimationPackets, PeriodOfASpeed)
{
    const std::pair<double, int> cases[] = {
        {5, 20}, {25, 4}, {3, 33}, {6, 16}, {100.0 / 7, 6}, // truncated in double precision
        {0, 0},  {-2, 0}, {std::numeric_limits<double>::infinity(), 0}, {0.1, 255}};
    for (const auto &[fps, period] : cases)
        EXPECT_EQ(AnimationPackets::periodFromFps(fps), period) << fps;
    EXPECT_DOUBLE_EQ(AnimationPackets::fpsFromPeriod(7), 100.0 / 7);
    EXPECT_DOUBLE_EQ(AnimationPackets::fpsFromPeriod(0), 25);
}

TEST(AnimationPackets, OneFrameIsNinePacketsOfColoursFrameAndSound)
{
    ArtFrame frame = ArtFrames::blankFrame();
    frame[0][0] = "#FF0000"; // upper case in a cell still finds its entry
    frame[8][15] = "#00ff7f";
    const QStringList table = {"#ff0000", "#000000", "#00ff7f"};
    const QString sound = "0141" + QString("ff").repeated(126);

    const QStringList packets = AnimationPackets::buildAnimationPackets("03", {frame}, table, 5, sound);
    ASSERT_EQ(packets.size(), 9);
    for (int i = 0; i < packets.size(); ++i) {
        const QString &p = packets[i];
        ASSERT_EQ(p.size(), 272) << i;
        // Slot 3, packet i, 1 frame, period 20.
        EXPECT_EQ(p.left(14), "47147103" + QString::number(i, 16).rightJustified(2, '0') + "0114") << i;
        EXPECT_EQ(SenderParser::withChecksum(p.left(270)), p) << i;
    }
    EXPECT_EQ(packets[0].mid(14, 18), "ff000000000000ff7f");
    EXPECT_EQ(packets[0].mid(32, 238), QString(238, '0'));
    EXPECT_EQ(packets[5].mid(14, 256), QString(256, '0'));
    // Rows 0-7 then 8-15, one colour index a cell.
    EXPECT_EQ(packets[6].mid(14, 256), "00" + QString("01").repeated(127));
    EXPECT_EQ(packets[7].mid(14, 256), QString("01").repeated(15) + "02" + QString("01").repeated(112));
    EXPECT_EQ(packets[8].mid(14, 256), sound);
    // The checksums, worked out by hand from the bytes above.
    const QStringList checksums = {"9f", "1b", "1a", "19", "18", "17", "97", "94", "50"};
    for (int i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].right(2), checksums[i]) << i;
}

TEST(AnimationPackets, SixtyFramesEndWithTheSoundPacket0x7e)
{
    const FramesList frames(60, ArtFrames::blankFrame());
    const QStringList packets = AnimationPackets::buildAnimationPackets("00", frames, {"#000000"}, 25, QString());
    ASSERT_EQ(packets.size(), 127);
    EXPECT_EQ(packets.last(), "471471007e3c04" + QString(256, 'f') + "f6");
    EXPECT_TRUE(AnimationPackets::buildAnimationPackets("-1", frames, {}, 5, QString()).isEmpty());
}

TEST(AnimationPackets, DecodingColoursAndFrames)
{
    // Colours are kept once, lower case, in order; the padding adds the off colour.
    const QString table = QString("FF0000") + "00ff00" + "ff0000" + QString(18, '0');
    const QStringList colours = AnimationPackets::coloursFromHex(table);
    EXPECT_EQ(colours, QStringList({"#ff0000", "#00ff00", "#000000"}));

    // An index past the colours, and cells the digits do not reach, are off.
    QString digits = "01" + QString("05").repeated(15) + QString("00").repeated(16);
    const ArtFrame frame = AnimationPackets::frameFromHex(digits, colours);
    EXPECT_EQ(frame[0][0], "#00ff00");
    EXPECT_EQ(frame[0][1], "#000000");
    EXPECT_EQ(frame[1][7], "#ff0000");
    EXPECT_EQ(frame[2][0], "#000000");
    EXPECT_EQ(frame[15][15], "#000000");
}
