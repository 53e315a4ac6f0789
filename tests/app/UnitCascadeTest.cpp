/*
 * Switches the temperature and distance units and checks that the change reaches the bar chart,
 * control rules, recorded samples, logged series, markers and notes. SetUp fills the controllers
 * with sample data, a test calls a setter on landing, and the results are read back from the other
 * controllers. Converted samples are rounded to two decimals and distance bounds are truncated to
 * whole numbers, so a trip there and back need not return the first value.
 */
#include "app/AppFixture.h"

#include "protocol/Sensors.h"

using namespace brenlow;
using namespace brenlow::test;

namespace {

// Both bounds are text, and an empty one means that it is not set.
IfObject rule(qint64 sensor, const QString &a, const QString &b)
{
    IfObject row;
    row.chosenSensor = sensor;
    row.chosenCondition = QStringLiteral("> / <");
    row.valueA = a;
    row.valueB = b;
    return row;
}

class UnitCascade : public AppFixture {
protected:
    // One experiment that holds something of every kind the cascade converts.
    void SetUp() override
    {
        // The base class has to run first: the lines below use the controllers it provides.
        AppFixture::SetUp();
        sensing->initData();
        sensing->setBarChartSelectedSensor(51);
        sensing->setBarChartValues({20.0, 25.5});
        control->setIfItems({rule(51, "100", "50"), rule(84, "10", ""), rule(84, "", "7"), rule(54, "300", "500")});
        device->setSensorsId({51, 84, 85, 54});
        for (qint64 id : device->sensorsId())
            device->appendSensorData(Sensors::getSensorData(id));
        // Columns 0 to 3 are temperature, distance, speed and light; the tests pass these numbers
        // to sample() and sampleUnit().
        OnlineData row;
        for (auto [id, v] : {std::pair<qint64, double>{51, 36.6}, {84, 10.0}, {85, 12.0}, {54, 300.0}}) {
            SensorData entry = Sensors::getSensorData(id);
            entry.value = v;
            row.data.append(entry);
        }
        device->addOnlineData(row);
        dataLogging->setLoggingData({series(51, "°C", "t", "", true), series(84, "cm", "d"),
                                     series(85, "cm/s", "s"), series(54, "lx", "l")});
        CropData marker;
        marker.y = 36.6;
        marker.unit = "°C";
        marker.relatedId = 51;
        dataLogging->markAnnotationsRef() = {marker};
        dataLogging->stayMarkAnnotationsRef() = {marker};
        NoteData note;
        note.y = 10.0;
        note.lineId = 84;
        NoteData speedNote;
        speedNote.y = 12.0;
        speedNote.lineId = 85;
        dataLogging->noteAnnotationsRef() = {note, speedNote};
        dataLogging->barNoteAnnotationsRef() = {note};
    }
    // Reads the first row; the column must hold a value, since the optional is dereferenced.
    double sample(int column) const { return *device->onlineData()[0].data[column].value; }
    QString sampleUnit(int column) const { return *device->onlineData()[0].data[column].unit; }
};

} // namespace

TEST_F(UnitCascade, TemperatureBothWays)
{
    landing->setTemperatureUnitIsC(false);
    // C × 9 / 5 + 32: 20 gives 68, 25.5 gives 77.9, and the sample 36.6 gives 97.88. The bar chart
    // shows sensor 51, a temperature, so its values are converted too.
    EXPECT_EQ(sensing->data().barChart.values, (QList<double>{68.0, 77.9}));
    EXPECT_EQ(control->ifItems()[0].valueA, "212");
    EXPECT_EQ(control->ifItems()[0].valueB, "122");
    EXPECT_EQ(control->ifItems()[3].valueA, "300") << "light rules are not touched";
    EXPECT_EQ(sample(0), 97.88);
    EXPECT_EQ(sampleUnit(0), "°F");
    EXPECT_EQ(sample(3), 300.0) << "a light value keeps its value";
    EXPECT_EQ(dataLogging->loggingData()[0].unit, "°F");
    EXPECT_EQ(dataLogging->markAnnotations()[0].y, 97.88) << "the line-active series is a temperature";
    EXPECT_EQ(dataLogging->markAnnotations()[0].unit, "°F");
    EXPECT_EQ(dataLogging->stayMarkAnnotations()[0].y, 36.6) << "locked markers stay";
    EXPECT_EQ(sensing->data().gauges[2].max, 257) << "the temperature ranges follow";

    landing->setTemperatureUnitIsC(true);
    EXPECT_EQ(sample(0), 36.6);
    EXPECT_EQ(control->ifItems()[0].valueA, "100");
    EXPECT_EQ(sensing->data().barChart.values, (QList<double>{20.0, 25.5}));
}

TEST_F(UnitCascade, DistanceBothWays)
{
    landing->setDistanceIsCm(false);
    EXPECT_EQ(control->ifItems()[1].valueA, "3") << "10 / 2.54 = 3.94, truncated";
    EXPECT_EQ(control->ifItems()[1].valueB, "");
    // 7 / 2.54 = 2.76 would be truncated to 2, so the 7 shows that a rule without a first bound is
    // passed over as a whole.
    EXPECT_EQ(control->ifItems()[2].valueB, "7") << "an empty lower bound keeps both";
    EXPECT_EQ(sample(1), 3.94);
    EXPECT_EQ(sampleUnit(1), "in");
    EXPECT_EQ(sample(2), 12.0) << "speed keeps its number";
    EXPECT_EQ(sampleUnit(2), "inch/s");
    EXPECT_EQ(dataLogging->noteAnnotations()[0].y, 3.94);
    EXPECT_EQ(dataLogging->noteAnnotations()[1].y, 12.0) << "a speed note stays on its value";
    EXPECT_EQ(dataLogging->barNoteAnnotations()[0].y, 3.94);
    EXPECT_EQ(dataLogging->loggingData()[2].unit, "inch/s");

    landing->setDistanceIsCm(true);
    EXPECT_EQ(control->ifItems()[1].valueA, "7") << "3 × 2.54 = 7.62, truncated";
    // 3.94 × 2.54 = 10.0076, rounded to 10.01: the way back starts from the rounded inch value,
    // not from a kept original.
    EXPECT_EQ(sample(1), 10.01);
}

TEST_F(UnitCascade, TheSameValueAgainChangesNothing)
{
    int notified = 0;
    QObject::connect(landing, &LandingController::changed, [&] { ++notified; });
    // Celsius and centimetres are already set after SetUp, so neither call is a change.
    landing->setTemperatureUnitIsC(true);
    landing->setDistanceIsCm(true);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(sample(0), 36.6);
}

TEST_F(UnitCascade, ForcedRunsNeverConvertTwice)
{
    // The device reports Fahrenheit while some labels already show it.
    landing->setTemperatureUnitIsC(false);
    // The second argument runs the cascade although the setting is the same. Converting again
    // would turn 97.88 into 208.18, so a sample already labelled °F must be left alone.
    landing->setTemperatureUnitIsC(false, true);
    landing->setTemperatureUnitIsC(false, true);
    EXPECT_EQ(sample(0), 97.88);
    EXPECT_EQ(dataLogging->markAnnotations()[0].y, 97.88);
    EXPECT_EQ(sensing->data().barChart.values, (QList<double>{68.0, 77.9}));
    EXPECT_EQ(control->ifItems()[0].valueA, "212");

    // A value still labelled in the other unit is repaired by a forced run.
    SensorData celsius = device->onlineData()[0].data[0];
    celsius.value = 36.6;
    celsius.unit = "°C";
    celsius.unitKey = UnitKey::celsius;
    device->onlineDataRef()[0].data.set(0, celsius);
    landing->setTemperatureUnitIsC(false, true);
    EXPECT_EQ(sample(0), 97.88);
}

TEST_F(UnitCascade, ABoundThatIsNotANumberIsSkipped)
{
    control->setIfItems({rule(51, "abc", "50"), rule(51, "10", "")});
    landing->setTemperatureUnitIsC(false);
    EXPECT_EQ(control->ifItems()[0].valueA, "abc");
    // The bounds are converted one by one: the text abc stays, while the 50 beside it becomes 122.
    EXPECT_EQ(control->ifItems()[0].valueB, "122");
    EXPECT_EQ(control->ifItems()[1].valueA, "50") << "the cascade completes";
    EXPECT_EQ(sample(0), 97.88);
}
