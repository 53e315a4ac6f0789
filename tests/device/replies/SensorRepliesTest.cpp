#include "device/DeviceFixture.h"

#include "protocol/CommonFunctions.h"
#include "protocol/Sensors.h"

using namespace brenlow;
using namespace brenlow::test;

using SensorReplies = DeviceFixture;

namespace {
QString lenFrame(const QString &opcode, const QString &body)
{
    const int len = int(body.size() / 2) + 5;
    return *SenderParser::withChecksum("2e69" + opcode + QString::number(len, 16).rightJustified(2, '0') + body);
}

double rawValue(qint64 id, double raw)
{
    return Sensors::convert(raw, Sensors::getSensorData(id));
}
} // namespace

// Nothing is read of the sensors yet: their entries hold no value, never one
// made up that would show as measured.
TEST_F(SensorReplies, SensorIdsGiveEntriesWithoutValuesUntilRead)
{
    giveSensors({51, 21, 54});
    EXPECT_EQ(device->sensorsId(), (QList<qint64>{51, 21, 54}));
    ASSERT_EQ(device->sensorsData().size(), 3);
    for (const SensorData &entry : device->sensorsData())
        EXPECT_FALSE(entry.value.has_value()) << *entry.ID;
    EXPECT_EQ(device->sensorsData()[2].ID, 54);
}

TEST_F(SensorReplies, LiveValuesThroughTheCatalogue)
{
    giveSensors({51, 21, 54});
    feed(lenFrame("81", "ff38" + QString("0190") + "ff38"));
    ASSERT_EQ(device->sensorsData().size(), 3);
    EXPECT_EQ(device->sensorsData()[0].value, rawValue(51, -200)) << "51 is signed";
    EXPECT_DOUBLE_EQ(*device->sensorsData()[0].value, -20.0);
    EXPECT_EQ(device->sensorsData()[2].value, rawValue(54, 65336)) << "54 is not";

    // Text cut in the middle of a reading: the whole readings before it are kept.
    feed(lenFrame("81", "ff38" + QString("01")));
    EXPECT_EQ(device->sensorsData().size(), 1);
}

TEST_F(SensorReplies, RecordingSamplesFollowTheirSensorBits)
{
    giveSensors({51, 21, 54});
    device->setMainMode(QStringLiteral("01")); // the device records
    feed(lenFrame("84", "0005" + QString("000a") + "00fa" + "0190"));
    ASSERT_EQ(device->onlineData().size(), 1);
    const OnlineData &row = device->onlineData()[0];
    EXPECT_EQ(row.sampleNumber, 10);
    // The run records all three: 21, which the sample lacks, has an empty reading.
    ASSERT_EQ(row.data.size(), 3);
    EXPECT_EQ(row.data[0].ID, 51);
    EXPECT_EQ(row.data[0].value, rawValue(51, 0xfa));
    EXPECT_EQ(row.data[1].ID, 21);
    EXPECT_EQ(row.data[1].value, std::nullopt);
    EXPECT_EQ(row.data[2].ID, 54);
    EXPECT_EQ(row.data[2].value, rawValue(54, 0x190));
}

TEST_F(SensorReplies, RateAndSamplesCodes)
{
    const Rate fast = CommonFunctions::getRate("05");
    EXPECT_EQ(fast.value, 0.01);
    EXPECT_EQ(fast.str, translate("100_Sec"));
    const Rate unknown = CommonFunctions::getRate("09");
    EXPECT_EQ(unknown.value, 0.0);
    EXPECT_EQ(unknown.str, "");
    EXPECT_EQ(CommonFunctions::getRate("07").str, translate("25000_Sec"));
    EXPECT_EQ(CommonFunctions::getRate("08").str, translate("100000_Sec"));
    EXPECT_EQ(CommonFunctions::samplesNumToCode(10), "00");
    EXPECT_EQ(CommonFunctions::samplesNumToCode(500), "00");
    EXPECT_EQ(CommonFunctions::samplesNumToCode(1000), "02");
}

// A live-value reply replaces the list in one step: one notice, and no observer
// ever sees the list empty or half built.
TEST_F(SensorReplies, ALiveValueReplyIsOneChange)
{
    giveSensors({51, 21, 54});
    QList<qsizetype> seen;
    QObject::connect(device, &DeviceController::sensorsDataChanged,
                     [&] { seen.append(device->sensorsData().size()); });
    feed(lenFrame("81", "ff38" + QString("0190") + "ff38"));
    EXPECT_EQ(seen, (QList<qsizetype>{3}));

    // The same values again change nothing and tell no one.
    feed(lenFrame("81", "ff38" + QString("0190") + "ff38"));
    EXPECT_EQ(seen, (QList<qsizetype>{3}));
}

TEST_F(SensorReplies, ASampleWhoseHeadIsNotHexIsRefused)
{
    giveSensors({51, 21, 54});
    device->setMainMode(QStringLiteral("01"));
    // Mask, then sample number: each must be four hex digits.
    for (const char *head : {"zz05000a", "0005zz0a", "0x05000a", "+005000a", "0005-00a"}) {
        Talvane::onlineData(QString::fromLatin1(head) + "00fa0190");
        EXPECT_TRUE(device->onlineData().isEmpty()) << head;
    }
    Talvane::onlineData("0005000a00fa0190");
    ASSERT_EQ(device->onlineData().size(), 1);
    EXPECT_EQ(device->onlineData()[0].data.size(), 3) << "51, an empty reading of 21, then 54";
}
