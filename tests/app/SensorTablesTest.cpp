/*
 * Checks how lookups by sensor id behave for sensors in the device's list and for one that is not
 * in it, where they give an index of -1, an empty unit or a precision of 0.
 */
#include "support/TestPaths.h"
#include "app/AppFixture.h"

#include "device/DeviceSensorTables.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"

#include <QFile>
#include <QXmlStreamReader>

using namespace brenlow;
using namespace brenlow::test;

using SensorTables = AppFixture;

TEST_F(SensorTables, LookupsInTheDeviceSensorList)
{
    device->setSensorsId({30, 54});
    device->appendSensorData(Sensors::getSensorData(30));
    device->appendSensorData(Sensors::getSensorData(54));
    EXPECT_EQ(Helpers::getSensorIndex(54), 1);
    EXPECT_EQ(Helpers::getSensorIndex(21), -1);
    EXPECT_EQ(Helpers::getSensorUnitBySensorId(54), "lx");
    EXPECT_EQ(Helpers::getSensorUnitBySensorId(21), "");
    EXPECT_EQ(Helpers::getSensorUnitBySensorId_coefficient(1000154), "lx");
    EXPECT_EQ(Helpers::getPrecisionNumBySensorId(21), 0);
    EXPECT_EQ(Helpers::getSensorDataSensing(21).ID, 21) << "a fresh catalogue entry";
    EXPECT_EQ(device->sensorsData().size(), 2) << "not added to the list";
    // The colour comes from the logged series, not from the sensor list: black until a series for
    // sensor 54 exists, then that series' own colour.
    EXPECT_EQ(Helpers::getBarSensingColorById(54), "#000000");
    dataLogging->setLoggingData({series(54, "lx", "Light", "#006D4E")});
    EXPECT_EQ(Helpers::getBarSensingColorById(54), "#006D4E");
}
