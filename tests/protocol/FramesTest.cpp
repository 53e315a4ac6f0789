/*
 * Checks the check byte that closes a frame and the conversions between bytes, hex text and ASCII.
 * SenderParser derives the check digits from the hex text, and the command frames are compared
 * with fixed texts ending in those same digits. Malformed text must give an empty optional.
 */
#include "core/Hex.h"
#include "protocol/SenderParser.h"

#include <gtest/gtest.h>

using namespace brenlow;

// The check byte brings the sum of all bytes to a multiple of 0x100: 0x47 + 0x14 + 0x10 is 0x6b,
// and 0x100 - 0x6b is 0x95.
TEST(Checksum, GoldenFrames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"471410", "95"},   // status request: sum 0x6b
        {"4714aa", "fb"},   {"471455", "50"},   {"47146b", "3a"}, {"47146B", "3a"},
        {"2e6983", "e6"},   // a reply header is summed the same way
        {"4714a5", "00"},   // sum 0x100: two digits, not "0"
        {"4714", "a5"},
    };
    for (const auto &[text, cs] : cases)
        EXPECT_EQ(SenderParser::checksumOfHex(QString::fromLatin1(text)), QString::fromLatin1(cs)) << text;

    EXPECT_EQ(Command::frame(Command::GET_STATUS), "47141095");
    EXPECT_EQ(Command::frame(Command::GET_ALL_SENSORS_ID), "4714aafb");
    EXPECT_EQ(Command::frame(Command::GET_ALL_SENSORS_VALUES), "47145550");
    EXPECT_EQ(Command::frame(Command::STOP_CONTROL), "47146b3a");
    EXPECT_EQ(SenderParser::getCS(QByteArray::fromHex("2e6981")), "e8");
}

TEST(Checksum, RefusesTextThatIsNotWholeHexBytes)
{
    EXPECT_FALSE(SenderParser::checksumOfHex("47141").has_value());
    EXPECT_FALSE(SenderParser::checksumOfHex("4714zz").has_value());
    EXPECT_FALSE(SenderParser::withChecksum("47 14").has_value());
    EXPECT_EQ(SenderParser::withChecksum("471410"), "47141095");
}

TEST(Hex, DecodeEncodeAndAscii)
{
    EXPECT_EQ(Hex::decode(QString("4714AAff")), QByteArray::fromHex("4714aaff"));
    EXPECT_FALSE(Hex::decode(QString("abc")).has_value());
    EXPECT_FALSE(Hex::decode(QString("0g")).has_value());
    // Empty text counts as hex, since zero digits still make whole bytes.
    EXPECT_TRUE(Hex::isHex(QString("")));
    EXPECT_FALSE(Hex::isHex(QString("4714 ")));
    EXPECT_EQ(Hex::encode(QByteArray::fromHex("00ff2E69")), "00ff2e69");
    EXPECT_EQ(Hex::fromAscii(QString("ab")), "6162");
    // The euro sign lies outside ASCII.
    EXPECT_FALSE(Hex::fromAscii(QString::fromUtf8("€")).has_value());
}
