/*
 * Checks the bytes built for code sent to the device over Bluetooth, inside and outside Python
 * mode. In Python mode the payload is wrapped as 471435, length, two-byte coding counter, payload
 * and checksum, and a text also gets a closing 0d; outside it the payload goes bare. Building the
 * bytes also records whether they came from text.
 */
#include "app/AppFixture.h"

#include "device/DeviceSensorTables.h"
#include "core/Hex.h"

using namespace brenlow;
using namespace brenlow::test;

using SendPath = AppFixture;

TEST_F(SendPath, CodingEnvelopesInPythonMode)
{
    coding->setIsPythonMode(true);
    EXPECT_EQ(Hex::encode(*Helpers::getDataForWriteValueBle("python", true)), "4714350e0000707974686f6e0db3");
    EXPECT_TRUE(DeviceController::to().lastCodingIsAscii);
    CodingController::to().codingCounter.changeCounter(2);
    EXPECT_EQ(Hex::encode(*Helpers::getDataForWriteValueBle("03", false)), "4714350800020363");
    EXPECT_FALSE(DeviceController::to().lastCodingIsAscii);
    CodingController::to().codingCounter.changeCounter(0x1a2b);
    // Digits 8 to 11 are the counter, after 4714, 35 and the length byte; its high byte comes
    // first.
    EXPECT_EQ(Hex::encode(*Helpers::getDataForWriteValueBle("0d", false)).mid(8, 4), "1a2b");
    CodingController::to().codingCounter.changeCounter(5);
    EXPECT_EQ(Hex::encode(*Helpers::getDataForWriteValueBle("0d", false)).mid(8, 4), "0005");

    // A text goes as UTF-8, its length byte counting the bytes: "wörld" is six.
    CodingController::to().codingCounter.changeCounter(0);
    EXPECT_EQ(Hex::encode(*Helpers::getDataForWriteValueBle(QString::fromUtf8("w\u00f6rld"), true)).chopped(2),
              "4714350e000077c3b6726c640d");

    // A text too long for the one-byte length is refused, not wrapped around.
    const QChar shin(0x05e9);
    // The length byte counts the whole frame, which adds 8 bytes to a text, so 247 is the limit:
    // 247 + 8 = 255. In two-byte letters that is 123 of them and one x.
    EXPECT_TRUE(Helpers::getDataForWriteValueBle(QString(247, 'x'), true).has_value());
    EXPECT_FALSE(Helpers::getDataForWriteValueBle(QString(248, 'x'), true).has_value());
    EXPECT_TRUE(Helpers::getDataForWriteValueBle(QString(123, shin) + 'x', true).has_value());
    EXPECT_FALSE(Helpers::getDataForWriteValueBle(QString(124, shin), true).has_value()) << "248 bytes";
    EXPECT_FALSE(Helpers::getDataForWriteValueBle("0g", false).has_value());

    coding->setIsPythonMode(false);
    EXPECT_EQ(CodingController::to().codingCounter.value(), 0) << "the numbering restarts when the mode changes";
    EXPECT_EQ(Hex::encode(*Helpers::getDataForWriteValueBle("ab", true)), "6162");
    EXPECT_EQ(Hex::encode(*Helpers::getDataForWriteValueBle(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd"), true)),
              "d7a9d79cd795d79d");
    EXPECT_EQ(Hex::encode(*Helpers::getDataForWriteValueBle("0D", false)), "0d");
}
