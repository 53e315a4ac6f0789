/*
 * Checks how a sensor's text becomes a displayed value: Sensors::rawReading picks a number out of
 * hex text, and Sensors::convert applies the formula chosen by the sensor's ID. The calibration
 * routines for the table-driven temperature sensors are also called directly, at the counts where
 * table rows begin, end or run out. convert takes no unit argument, so its result depends on the
 * setting made through the fixture's useUnits, which has to come before the call. The calibration
 * tests need no setting and run without the fixture.
 */
#include "ProtocolFixture.h"

#include "protocol/Sensors.h"

#include <cmath>

using namespace brenlow;
using namespace brenlow::test;

namespace {

// The byte count matters to rawReading, where two bytes mean four hex characters; convert is
// handed a finished number, so its tests leave the default.
SensorData entry(qint64 id, std::optional<double> max = std::nullopt, qint64 bytes = 2)
{
    SensorData d;
    d.ID = id;
    d.max = max;
    d.bytes = bytes;
    return d;
}

// Absorbs binary rounding noise yet still tells a value rounded to two decimals from an unrounded
// one, such as 196.85 from 500 / 2.54 = 196.8504.
constexpr double tight = 1e-9;

} // namespace

using Conversion = ProtocolFixture;

TEST_F(Conversion, OneRowPerFormulaFamily)
{
    struct Case {
        qint64 id;
        double raw;
        bool celsius;
        bool centimetres;
        double expected;
        // Zero demands the exact double; it is used where the result is a limit, a zero or a whole
        // number.
        double tolerance;
        std::optional<double> max = std::nullopt;
    };
    // Several ids have rows on both sides of a limit. Sensor 84 gives 500 for 5000 but 0 for
    // 10001, whereas sensor 26 holds at its max: 900 gives 90, and 1500 would give 150 but stops
    // at 100. The length setting changes sensor 84 (500 or 196.85) and leaves sensor 85 at -110.
    // Ids 999 and -5 show the plain division by 100, with 12345 giving 123.45.
    const Case cases[] = {
        {0, 12345, true, true, 0, 0},
        {1, 30000, true, true, 5.602485, tight},
        {1, 21845, true, true, 0, 0},
        {1, 100, true, true, 0, 0},
        {2, 7000, true, true, 7, tight},
        {4, 10132, true, true, 1013.2, tight},
        {5, 14658, true, true, 20.01, 1e-9},
        {12, 6470, true, true, 25, 1e-9},
        {12, 6470, false, true, 77, tight},
        {15, 4567, true, true, 45.67, tight},
        {20, 812, true, true, 812, 0},
        {23, 32768, true, true, 1.65, tight},
        {25, 4000, true, true, 4, tight},
        {25, 10001, true, true, 0, 0},
        {26, 900, true, true, 90, tight, 100.0},
        {26, 1500, true, true, 100, 0, 100.0},
        {27, 3300, true, true, 3.3, tight},
        {28, 42768, true, true, 0.542, tight},
        {29, 0, true, true, 0, 0},
        {29, 60000, true, true, 99.8144, 1e-9},
        {29, 34568, true, true, 49.9072, 1e-9},
        {30, 250, true, true, 25, tight},
        {30, 250, false, true, 77, tight},
        {30, -200, true, true, -20, tight},
        {30, -200, false, true, -4, tight},
        {51, 366, false, true, 97.88, tight},
        {32, 10000, true, true, 0.92, tight},
        {33, 65535, true, true, 3.3, tight},
        {34, 32768 + 1000, true, true, 28.4, tight},
        {36, 27306 + 10000, true, true, 116.1, tight},
        {42, -1000, true, true, -100, tight},
        {49, 32768 - 10000, true, true, -10.84, tight},
        {50, 28558, true, true, 0.5, tight},
        {84, 5000, true, true, 500, tight},
        {84, 5000, true, false, 196.85, tight},
        {84, 10001, true, true, 0, 0},
        {84, 10001, true, false, 0, 0},
        {85, -1100, true, true, -110, tight},
        {85, -1100, true, false, -110, tight},
        {102, 27306 - 10000, true, true, -80.5, tight},
        {103, 27306 + 10000, true, true, 4.15, tight},
        {104, 27306 + 10000, true, true, 4.58, tight},
        {105, 27306 + 10000, true, true, 0.077, tight},
        {108, 10000, true, true, 1830, tight},
        {108, 60000, true, true, 5000, 0},
        {109, 27306 + 10000, true, true, 5.05, tight},
        {110, 27306 + 10000, true, true, 11.9, tight},
        {114, 1000, true, true, 1000, 0},
        {114, 1001, true, true, 0, 0},
        {250, 2000, true, true, 50, 0},
        {250, -2000, true, true, -50, 0},
        {250, 285, true, true, 10, tight},
        {251, 2000, true, true, 5, 0},
        {251, -285, true, true, -1, tight},
        {7, 123456789012.0, true, true, 1234567890.12, 1e-3},
        {999, 12345, true, true, 123.45, tight},
        {-5, 100, true, true, 1, tight},
    };
    for (const auto &c : cases) {
        // Set again for each row, since a row in Fahrenheit or inches would otherwise leave its
        // units to the next one.
        useUnits(c.celsius, c.centimetres);
        const double v = Sensors::convert(c.raw, entry(c.id, c.max));
        EXPECT_NEAR(v, c.expected, c.tolerance) << "id " << c.id << " raw " << c.raw << " C " << c.celsius
                                                << " cm " << c.centimetres;
    }
}

// Converts one count under both settings and derives the expected Fahrenheit value from the
// Celsius result, so the check does not depend on the table's own numbers.
TEST_F(Conversion, CalibratedTemperaturesFollowTheTemperatureSetting)
{
    for (qint64 id : {13, 18, 19}) {
        useUnits(true, true);
        const double celsius = Sensors::convert(34422, entry(id));
        useUnits(false, true);
        // The Fahrenheit result is rounded to two decimals. For sensor 13, count 34422 is 24.9996
        // degrees Celsius, which becomes 76.9993 and then 77.
        EXPECT_DOUBLE_EQ(Sensors::convert(34422, entry(id)), std::round((celsius * 9 / 5 + 32) * 100) / 100) << id;
    }
    // The maker's probe is labelled in degrees Celsius whatever the setting.
    useUnits(false, true);
    EXPECT_DOUBLE_EQ(Sensors::convert(43408, entry(107)), Sensors::calibrateCorbanelTemp(43408));
}

TEST(Calibration, TableBoundaries)
{
    using Routine = double (*)(qint64);
    struct Case {
        const char *table;
        Routine routine;
        qint64 raw;
        double expected;
    };
    // Expected values are written as a row's base temperature plus slope times the counts below
    // the row's start. For "ext" at 34422 the row starts at 37430, so 3008 counts at 0.0016621 add
    // about 5 to 20. The probe's two-ended segment runs from 75 at 11199 to 80 at 10137, so 10668,
    // halfway, gives 77.5.
    const Case cases[] = {
        // Sensor 13: slopes in degrees per count, 120 below the end value 5376.
        {"ext", Sensors::calibrateExtTemp, 70000, -40},
        {"ext", Sensors::calibrateExtTemp, 62587, -40},
        {"ext", Sensors::calibrateExtTemp, 62586, -40 + 0.0056201},
        {"ext", Sensors::calibrateExtTemp, 34422, 20 + 0.0016621 * 3008},
        {"ext", Sensors::calibrateExtTemp, 5376, 120 + 0.0128549 * 389},
        {"ext", Sensors::calibrateExtTemp, 5375, 120},
        {"ext", Sensors::calibrateExtTemp, -7, 120},
        // Sensor 18: about 50 at and below the end value 18738.
        {"amb ntc", Sensors::calibrateAmbTempNTC, 53873, -10},
        {"amb ntc", Sensors::calibrateAmbTempNTC, 65535, -10},
        {"amb ntc", Sensors::calibrateAmbTempNTC, 32769, 20 + 0.0015366 * 3252},
        {"amb ntc", Sensors::calibrateAmbTempNTC, 18739, 45 + 0.0020858 * 2396},
        {"amb ntc", Sensors::calibrateAmbTempNTC, 18738, 45 + 0.0020858 * 2397},
        {"amb ntc", Sensors::calibrateAmbTempNTC, 18737, 45 + 0.0020858 * 2397},
        {"amb ntc", Sensors::calibrateAmbTempNTC, 0, 45 + 0.0020858 * 2397},
        // Sensor 19: about 125 below the end value 4226.
        {"ext ntc", Sensors::calibrateExtTempNTC, 63772, -40},
        {"ext ntc", Sensors::calibrateExtTempNTC, 63771, -40 + 0.0076172},
        {"ext ntc", Sensors::calibrateExtTempNTC, 34422, 24.99918150},
        {"ext ntc", Sensors::calibrateExtTempNTC, 4227, 120 + 0.017132 * 291},
        {"ext ntc", Sensors::calibrateExtTempNTC, 4225, 120 + 0.017132 * 292},
        // Sensor 107: one segment stated by its two ends.
        {"probe", Sensors::calibrateCorbanelTemp, 52465, -25},
        {"probe", Sensors::calibrateCorbanelTemp, 30450, 20 + 0.0018789 * 2661},
        {"probe", Sensors::calibrateCorbanelTemp, 11199, 70 + 0.0041644 * 1200},
        {"probe", Sensors::calibrateCorbanelTemp, 10668, 75 + 5.0 * 531 / 1062},
        {"probe", Sensors::calibrateCorbanelTemp, 10137, 75 + 5.0},
        {"probe", Sensors::calibrateCorbanelTemp, 4757, 120 + 0.0145316 * 343},
        {"probe", Sensors::calibrateCorbanelTemp, 4755, 120 + 0.0145316 * 344},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.routine(c.raw), c.expected, 1e-9) << c.table << " at " << c.raw;

    // The example worked through for sensor 19's 25-degree row.
    EXPECT_NEAR(Sensors::calibrateExtTempNTC(34422), 24.9992, 5e-5);
    // Where the three NTC tables run out they hold their last temperature.
    EXPECT_NEAR(Sensors::calibrateAmbTempNTC(1000), 50, 0.01);
    // The held value is the last row's result at the end count, 120 + 0.017132 * 292 = 125.0025,
    // hence the loose tolerance.
    EXPECT_NEAR(Sensors::calibrateExtTempNTC(1000), 125, 0.01);
    EXPECT_NEAR(Sensors::calibrateCorbanelTemp(1000), 125, 0.01);
}

// Walks down through the counts one by one and compares neighbours, which would expose a wrong
// slope or row start that the chosen boundary points miss.
TEST(Calibration, EveryTableRisesAsTheCountFalls)
{
    for (auto routine : {Sensors::calibrateExtTemp, Sensors::calibrateAmbTempNTC, Sensors::calibrateExtTempNTC,
                         Sensors::calibrateCorbanelTemp}) {
        double previous = routine(70000);
        // Sensor 13's table drops from about 125 at 5376 to 120 at 5375, so the walk has to stop
        // before that step; the others hold their last value down to 0.
        const qint64 end = routine == Sensors::calibrateExtTemp ? 5376 : 0;
        for (qint64 raw = 69999; raw >= end; --raw) {
            const double t = routine(raw);
            // Each row's temperature is reached to within the table's rounding.
            ASSERT_GE(t, previous - 0.01) << raw;
            // Follows the latest value even after a small dip, so the 0.01 allowance applies
            // between neighbouring counts.
            previous = t;
        }
    }
}

// Covers the arguments of rawReading: the text, a start position counted in characters, and the
// sensor, whose ID decides the sign and whose byte count decides the length. Input that cannot be
// read gives nullopt, which keeps it apart from a genuine reading of 0.
TEST_F(Conversion, RawReadingsAreCheckedBeforeTheyAreRead)
{
    const SensorData plain = entry(54);
    const SensorData signedTemp = entry(51);
    EXPECT_EQ(Sensors::rawReading(u"ff38", 0, plain), 65336);
    // The same four characters as above, read as signed 16 bits: 65336 - 65536 = -200.
    EXPECT_EQ(Sensors::rawReading(u"ff38", 0, signedTemp), -200);
    EXPECT_EQ(Sensors::rawReading(u"7fff", 0, signedTemp), 32767);
    EXPECT_EQ(Sensors::rawReading(u"8000", 0, entry(85)), -32768);
    EXPECT_EQ(Sensors::rawReading(u"0000FF38", 4, plain), 65336);
    EXPECT_EQ(Sensors::rawReading(u"00fa", 0, SensorData{}), 250) << "no bytes given: two";

    // The composite sensors: 6 and 12 bytes summed into a double, no overflow.
    EXPECT_EQ(Sensors::rawReading(u"ffffffffffff", 0, entry(14, std::nullopt, 6)), 281474976710655.0);
    const auto twelve = Sensors::rawReading(u"ffffffffffffffffffffffff", 0, entry(7, std::nullopt, 12));
    ASSERT_TRUE(twelve.has_value());
    // The exact sum is 2^96 - 1, which needs more than a double's 53 bits and rounds to 2^96.
    EXPECT_DOUBLE_EQ(*twelve, std::ldexp(1.0, 96));
    EXPECT_TRUE(std::isfinite(Sensors::convert(*twelve, entry(7))));

    // Cut short, not hex or out of place: ignored.
    EXPECT_EQ(Sensors::rawReading(u"ff3", 0, plain), std::nullopt);
    // Six bytes need twelve characters and ten are present; the shorter text is not read as a
    // smaller number.
    EXPECT_EQ(Sensors::rawReading(u"ffffffffff", 0, entry(35, std::nullopt, 6)), std::nullopt);
    // The start lies inside the text, but two characters remain where four are needed.
    EXPECT_EQ(Sensors::rawReading(u"ff38", 2, plain), std::nullopt);
    EXPECT_EQ(Sensors::rawReading(u"ff38", 5, plain), std::nullopt);
    EXPECT_EQ(Sensors::rawReading(u"ff38", -1, plain), std::nullopt);
    EXPECT_EQ(Sensors::rawReading(u"fg38", 0, plain), std::nullopt);
    // A leading blank counts as a character that is not hex, not as padding to skip.
    EXPECT_EQ(Sensors::rawReading(u" f38", 0, plain), std::nullopt);
    EXPECT_EQ(Sensors::rawReading(u"", 0, plain), std::nullopt);
    EXPECT_EQ(Sensors::rawReading(u"ff38", 0, entry(54, std::nullopt, 0)), std::nullopt);
    EXPECT_EQ(Sensors::rawReading(u"ff38", 0, entry(54, std::nullopt, -3)), std::nullopt);
    // The text is long enough for the 8000 characters asked for, so the size itself is what gets
    // refused.
    EXPECT_EQ(Sensors::rawReading(QString(10000, 'f'), 0, entry(54, std::nullopt, 4000)), std::nullopt);
}
