/*
 * Pins the per-sensor lookup tables: icon, colour, software and hardware ranges, pictograph,
 * offered rates and unit conversion. The helpers take a sensor id but also read shared state,
 * namely the unit settings in landing and the online sensor list in the device. The expectations
 * therefore depend on what was set before them, and Celsius and centimetres hold until a test
 * switches them.
 */
#include "support/TestPaths.h"
#include "DeviceFixture.h"

#include "device/DeviceSensorTables.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"

#include <QFile>
#include <QXmlStreamReader>

using namespace brenlow;
using namespace brenlow::test;

using SensorTables = DeviceFixture;

TEST_F(SensorTables, PerSensorRows)
{
    // Limits are in Celsius and centimetres. The software range may reach past the hardware range:
    // sensor 21 is drawn up to 100 while its hardware maximum is 93.
    struct Row {
        qint64 id;
        const char *icon;
        const char *colour;
        double softMin, softMax, softMaxLogging, hardMin, hardMax;
        const char *pictograph;
    };
    const Row rows[] = {
        {30, "Control/sensors/temperatureInner.svg", "#E7A900", 0, 50, 50, -40, 125, "rectangle.svg"},
        {19, "Control/sensors/temperature.svg", "#E7A900", 0, 50, 50, -40, 125, "rectangle.svg"},
        {54, "Control/sensors/light.svg", "#006D4E", 0, 1000, 1000, 0, 60000, "circle.svg"},
        {21, "Control/sensors/sound.svg", "#FD9A9E", 20, 100, 100, 20, 93, "hourglass.svg"},
        {33, "Control/sensors/sound.svg", "#008000", 20, 100, 100, 20, 93, "hourglass.svg"},
        {23, "Control/sensors/pulse.svg", "#569FA8", 0, 3.3, 3.3, 0, 3.3, "circle.svg"},
        {24, "Control/sensors/heartRate.svg", "#569FA8", 0, 240, 240, 0, 240, "hexagon.svg"},
        {114, "Control/sensors/heartRate.svg", "#569FA8", 0, 240, 240, 0, 100, "hexagon.svg"},
        {84, "Control/sensors/distance.svg", "#D679B3", 0, 450, 450, 0, 450, "triangular.svg"},
        {27, "Control/sensors/voltage.svg", "#565380", 0, 5, 3, 0, 5, "star.svg"},
        {82, "Control/sensors/voltageLeft.svg", "#565380", 0, 5, 3, 0, 5, "star.svg"},
        {83, "Control/sensors/voltageRight.svg", "#565380", 0, 5, 3, 0, 5, "star.svg"},
        {110, "Control/sensors/heartRate.svg", "#565380", 0, 5, 3, 0, 100, "circle.svg"},
        {85, "DataLogging/subToolbar/speed.svg", "#565380", -1100, 1100, 1100, -1100, 1100, "circle.svg"},
        {999, "Control/sensors/heartRate.svg", "#565380", 0, 100, 100, 0, 100, "circle.svg"},
    };
    for (const auto &r : rows) {
        const QString icon = Helpers::getIconStrBySensorId(r.id);
        EXPECT_EQ(icon, "assets/svg/" + QString::fromLatin1(r.icon)) << r.id;
        EXPECT_EQ(Helpers::getColorById(r.id), r.colour) << r.id;
        EXPECT_EQ(Helpers::getDefaultSoftwareMinBySensorId(r.id), r.softMin) << r.id;
        EXPECT_EQ(Helpers::getDefaultSoftwareMaxBySensorId(r.id), r.softMax) << r.id;
        // The second argument selects the logging maximum, which differs for some sensors: for 27
        // it is 3 where the plain call gives 5.
        EXPECT_EQ(Helpers::getDefaultSoftwareMaxBySensorId(r.id, true), r.softMaxLogging) << r.id;
        EXPECT_EQ(Helpers::getDefaultHardwareMinBySensorId(r.id), r.hardMin) << r.id;
        EXPECT_EQ(Helpers::getDefaultHardwareMaxBySensorId(r.id), r.hardMax) << r.id;
        const QString pictograph = Helpers::getIconPictographBySensorId(r.id);
        EXPECT_EQ(pictograph, "assets/svg/Sensing/pictographs/" + QString::fromLatin1(r.pictograph)) << r.id;
        // Every drawing the tables name ships and is well-formed SVG.
        for (const QString &path : {icon, pictograph}) {
            // The helpers return paths relative to the source root, so the root goes in front to
            // make the test independent of the working directory.
            QFile file((brenlow::test::sourceDir() + QStringLiteral("/")) + path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            QXmlStreamReader xml(&file);
            // atEnd() also turns true on a parse error, so the loop ends on a broken drawing too,
            // and only hasError() tells the two cases apart.
            while (!xml.atEnd())
                xml.readNext();
            EXPECT_FALSE(xml.hasError()) << path.toStdString();
        }
    }
    // From here on the limits are wanted in Fahrenheit and inches. For sensor 30 that is 125 * 9 /
    // 5 + 32 = 257.
    landing->setTemperatureUnitIsC(false);
    landing->setDistanceIsCm(false);
    EXPECT_EQ(Helpers::getDefaultHardwareMaxBySensorId(30), 257);
    EXPECT_EQ(Helpers::getDefaultHardwareMaxBySensorId(84), 166);
    // The step follows the width of the range passed in: 50 is cut into ten steps of 5, 240 into
    // twelve of 20, 450 into nine of 50, and 5 into five of 1.
    EXPECT_EQ(Helpers::getInterval(30, 0, 50), 5);
    EXPECT_EQ(Helpers::getInterval(24, 0, 240), 20);
    EXPECT_EQ(Helpers::getInterval(84, 0, 450), 50);
    EXPECT_EQ(Helpers::getInterval(82, 0, 5), 1);
}

TEST_F(SensorTables, RatesOffered)
{
    device->setOnlineSensorsIdList({54});
    EXPECT_EQ(Helpers::getRateList().first().code, "00");
    EXPECT_EQ(Helpers::getRateList().size(), 6);
    // One sound sensor among the online ones is enough to take the "00" rate off the front of the
    // list, even beside sensor 54, which offers it when alone.
    device->setOnlineSensorsIdList({54, 21});
    EXPECT_EQ(Helpers::getRateList().first().code, "01");
    device->setOnlineSensorsIdList({33});
    EXPECT_EQ(Helpers::getRateList().first().code, "01");
    EXPECT_EQ(Helpers::getNumberOfSamplesList(), (QStringList{"10", "100", "1000", "10000"}));
}

TEST_F(SensorTables, StoredControlValuesInTheCurrentUnits)
{
    // In the last argument the first digit concerns temperature and the second distance; 1 asks
    // for conversion into the current unit and 0 leaves the text as it is. Here (77 - 32) * 5 / 9
    // = 25, and for 20.5 the result -6.39 is cut to -6, where rounding down would give -7.
    EXPECT_EQ(Helpers::getValueByUnits(51, "77", "10"), "25");
    EXPECT_EQ(Helpers::getValueByUnits(51, "20.5", "10"), "-6") << "cut toward zero";
    EXPECT_EQ(Helpers::getValueByUnits(51, "77", "00"), "77");
    // Sensor 54 has no unit to switch, so even "11" changes nothing.
    EXPECT_EQ(Helpers::getValueByUnits(54, "77", "11"), "77");
    landing->setTemperatureUnitIsC(false);
    landing->setDistanceIsCm(false);
    // The same "10" now converts the other way, because the current unit is Fahrenheit: 25 * 9 / 5
    // + 32 = 77. Below, 100 / 2.54 = 39.37 is cut to 39.
    EXPECT_EQ(Helpers::getValueByUnits(51, "25", "10"), "77");
    EXPECT_EQ(Helpers::getValueByUnits(84, "100", "01"), "39");
    EXPECT_EQ(Helpers::getValueByUnits(84, "100", "00"), "100");
}
