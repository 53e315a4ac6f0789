/*
 * Checks the device's part of a saved experiment: its exact JSON text, reading it back, the
 * refusal of damaged input, and the test that decides whether another file may be joined on. Most
 * tests record a small experiment, save it to text, parse that text and alter single keys before
 * handing it back to the device. Saving also serves as the comparison of state, since equal text
 * before and after means that nothing written to the file has changed.
 */
#include "DeviceFixture.h"

#include "protocol/Sensors.h"
#include "settings/FormatError.h"

#include <nlohmann/json.hpp>

using namespace brenlow;
using namespace brenlow::test;

using OJson = nlohmann::ordered_json;

namespace {

// The parser type keeps keys in file order, so an altered copy differs from the saved text only
// where a test changed it.
class DeviceHalf : public DeviceFixture {
protected:
    // A refused save is recorded as a failure but does not stop the test; the caller then gets an
    // empty string.
    QString save()
    {
        auto half = device->getDataToFile();
        EXPECT_TRUE(half.has_value());
        return half ? Helpers::MapToJson(*half).value_or(QString()) : QString();
    }
    static OJson parse(const QString &text) { return OJson::parse(text.toStdString()); }

    // An experiment of `rows` samples of the given sensors at rate "02".
    void record(const QList<qint64> &ids, int rows, double offset = 0)
    {
        // This also sets the online ids, which become the file's column list. The sensor entries
        // are emptied next so that a second recording does not stack its entries on the first.
        device->setSensorsId(ids);
        device->replaceSensorsData({});
        for (qint64 id : ids)
            device->appendSensorData(Sensors::getSensorData(id));
        device->setOnlineRate(Rate{1.0, "1_Sec", "02"});
        for (int i = 0; i < rows; ++i) {
            OnlineData row;
            row.sampleNumber = i;
            for (qint64 id : ids) {
                SensorData entry = Sensors::getSensorData(id);
                // The value tells row and column apart: sample 1 of sensor 30 is 1 + 0.30 = 1.3.
                entry.value = offset + i + id / 100.0;
                row.data.append(entry);
            }
            device->addOnlineData(row);
        }
    }

};

} // namespace

TEST_F(DeviceHalf, EmptyHalfIsWrittenByteForByte)
{
    // Units are written as the texts "true" and "false", not as JSON booleans, and a zero rate
    // keeps its decimal point.
    EXPECT_EQ(save(), R"({"onlineData":[],"sensorsData":[],"onlineSensorsId":[],"onlineRate":{"value":0.0,"str":"","code":""},"temperatureUnitIsC":"true","distanceIsCm":"true"})");
}

TEST_F(DeviceHalf, RowsAreSeparatedByACommaAndABlankAndReadBackIdentically)
{
    record({30, 21}, 3);
    const QString first = save();
    EXPECT_TRUE(first.contains(R"({"sampleNumber":"0","data":"[0.3,0.21]"}, {"sampleNumber":"1")")) << first.toStdString();
    EXPECT_TRUE(first.contains(R"("onlineSensorsId":[30,21])"));
    EXPECT_TRUE(first.contains(R"("onlineRate":{"value":1.0,"str":"1_Sec","code":"02"})"));

    // Emptied first so that what follows can only come from the file. Its rows hold bare numbers,
    // so ids and icons are rebuilt by position: the second value belongs to the second online id,
    // 21.
    device->clearDevice();
    device->getDataFromFile(parse(first));
    EXPECT_EQ(device->onlineData().size(), 3);
    EXPECT_EQ(device->onlineData()[1].data[1].ID, 21);
    EXPECT_EQ(device->onlineData()[1].data[1].iconID, 21);
    EXPECT_EQ(save(), first);
    // Loading over existing rows must replace them; appending would make the next save longer.
    device->getDataFromFile(parse(save()));
    EXPECT_EQ(save(), first);
}

TEST_F(DeviceHalf, OpeningTakesTheFileUnitsBeforeTheRows)
{
    record({51}, 2);
    const QString file = save();
    // The setting now disagrees with the file, so the °C label below shows that the file's unit
    // was applied before the row entries were built.
    landing->setTemperatureUnitIsC(false);
    device->getDataFromFile(parse(file));
    EXPECT_TRUE(landing->temperatureUnitIsC());
    EXPECT_EQ(device->onlineData()[0].data[0].unit, "°C");
}

TEST_F(DeviceHalf, ACorruptFileLeavesEverythingAsItWas)
{
    record({30, 21}, 5);
    landing->setTemperatureUnitIsC(false);
    const QString before = save();
    OJson broken = parse(before);
    // Differs from the current setting on purpose: if units were applied before the rows are
    // checked, the refused file would still switch the setting to Celsius.
    broken["temperatureUnitIsC"] = "true";
    broken["onlineData"][2]["data"] = "[1.0,2.0,3.0]"; // more values than columns
    EXPECT_THROW(device->getDataFromFile(broken), FormatError);
    broken = parse(before);
    broken["onlineSensorsId"] = OJson::array({30, 99});
    EXPECT_THROW(device->getDataFromFile(broken), FormatError) << "a column without a catalogue entry";
    broken = parse(before);
    broken.erase("onlineRate");
    EXPECT_THROW(device->getDataFromFile(broken), FormatError);
    EXPECT_THROW(device->getDataFromFile(OJson::array()), FormatError);
    EXPECT_FALSE(landing->temperatureUnitIsC()) << "the unit settings stay";
    EXPECT_EQ(save(), before);
}

// The checks run as joined file, then sensors and rate, then units, and an empty string means the
// file may be joined. Column order counts: 84, 30 does not match 30, 84.
TEST_F(DeviceHalf, JoinRefusalsInOrder)
{
    record({30, 84}, 4);
    const OJson same = parse(save());

    OJson joined = same;
    // 1000130 is sensor 30 with coefficient 10001, the mark of a file that already holds joined
    // experiments.
    joined["onlineSensorsId"] = OJson::array({30, 84, 1000130});
    joined["onlineRate"]["code"] = "03"; // both faults: the first check wins
    EXPECT_EQ(device->addExperimentConformErrMsg(joined), "can't open concatenated file");

    OJson rate = same;
    rate["onlineRate"]["code"] = "03";
    EXPECT_EQ(device->addExperimentConformErrMsg(rate), "Files should have the same sensor type and sampling rate");
    OJson order = same;
    order["onlineSensorsId"] = OJson::array({84, 30});
    EXPECT_EQ(device->addExperimentConformErrMsg(order), "Files should have the same sensor type and sampling rate");
    OJson inches = same;
    inches["distanceIsCm"] = "false";
    EXPECT_EQ(device->addExperimentConformErrMsg(inches), "Files should have the same units");
    OJson fahrenheit = same;
    fahrenheit["temperatureUnitIsC"] = "false";
    EXPECT_EQ(device->addExperimentConformErrMsg(fahrenheit), "Files should have the same units");
    EXPECT_EQ(device->addExperimentConformErrMsg(same), "");

    record({25}, 2);
    OJson distance25 = parse(save());
    distance25["distanceIsCm"] = "false";
    EXPECT_EQ(device->addExperimentConformErrMsg(distance25), "") << "only 84 and 85 bring in the unit test";
}

TEST_F(DeviceHalf, ANonFiniteValueIsRefusedBeforeAnythingIsWritten)
{
    record({30}, 1);
    // JSON has no way to write NaN, so the save returns no value and fills in the error message
    // instead.
    device->onlineDataRef()[0].data.setValue(0, std::numeric_limits<double>::quiet_NaN());
    Json::WriteError error;
    EXPECT_FALSE(device->getDataToFile(&error).has_value());
    EXPECT_FALSE(error.message.isEmpty());
}
