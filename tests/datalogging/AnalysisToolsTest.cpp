// The analysis tools of the data-logging mode (smoothing, regression, crop,
// statistics) and the rules of the range and colour dialogs, without widgets.

#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "datalogging/model/AnalysisTools.h"
#include "protocol/Sensors.h"
#include "settings/Translations.h"

#include <cmath>

namespace brenlow::test {
namespace {

namespace T = AnalysisTools;

// Each case starts with a two-sensor run at the manual rate, then replaces the rows, rate or
// markers it needs. The tools take their input from the two stores, dataLogging and device, and
// write back there, so most cases check the stores after the call.
class AnalysisToolsTest : public ModeFixture {
protected:
    // Temperature 30 and light 54 in the device and the run; 30 line-active.
    void SetUp() override
    {
        ModeFixture::SetUp();
        const QList<qint64> ids = {30, 54};
        device->setSensorsId(ids);
        device->resetSensorsData();
        for (qint64 id : ids)
            device->appendSensorData(Sensors::getSensorData(id));
        device->setOnlineSensorsIdList(ids);
        dataLogging->initLoggingData();
        dataLogging->setActiveLoggingDataById(30);
        scheduler->runDue();
        setRate(QStringLiteral("00"), 0);
    }

    // The cases use code 00 for the manual rate, where x is the sample number itself, 02 with 1 s
    // and 03 with 0.1 s. Above the manual rate x is sample number times seconds: sample 3 at 0.1 s
    // lies at 0.3.
    void setRate(const QString &code, double seconds, const QString &label = QString())
    {
        Rate r;
        r.code = code;
        r.value = seconds;
        r.str = label;
        device->setOnlineRate(r);
    }

    // Rows numbered from `first`, sensor 30 taking `values` (nullopt: no reading;
    // NaN: a reading without a value), sensor 54 always 500.
    void rows(const QList<std::optional<double>> &values, qint64 first = 0)
    {
        QList<OnlineData> out;
        for (int i = 0; i < values.size(); ++i) {
            OnlineData row;
            row.sampleNumber = first + i;
            // A missing reading shortens the row, so data[0] is sensor 30 only in rows that have
            // it; elsewhere it is the light sensor.
            if (values[i]) {
                SensorData t = Sensors::getSensorData(30);
                if (!std::isnan(*values[i]))
                    t.value = *values[i];
                row.data.append(t);
            }
            SensorData light = Sensors::getSensorData(54);
            light.value = 500;
            row.data.append(light);
            out.append(row);
        }
        device->replaceOnlineDataList(out);
    }

    // Gives one entry per reading found, not per row, so the list is shorter than the run when
    // readings are missing. A reading without a value comes back as NaN, which equals nothing,
    // itself included; cases with such readings must look at the rows directly.
    QList<double> values(qint64 id = 30) const
    {
        QList<double> out;
        for (const auto &row : device->onlineData())
            for (const auto &reading : row.data)
                if (reading.ID == id)
                    out.append(reading.value.value_or(NAN));
        return out;
    }

    // Replaces the markers held before. The first two arguments are sample numbers, the mapper
    // ones the same positions as the chart's axis shows them, for example sample 100 at 1 s as 100
    // / 60 when the axis is in minutes.
    void markers(double first, double second, double mapperFirst = 0, double mapperSecond = 0)
    {
        dataLogging->resetMarkAnnotations();
        dataLogging->addMarkAnnotations(CropData(first, first, mapperFirst, 0, QString(), 1, 30));
        dataLogging->addMarkAnnotations(CropData(second, second, mapperSecond, 0, QString(), 2, 30));
    }

    static Regression regression(qint64 id, qint64 lineId)
    {
        Regression r;
        r.id = id;
        r.lineId = lineId;
        return r;
    }
};

TEST_F(AnalysisToolsTest, RoundingAndNumberTexts)
{
    EXPECT_EQ(T::roundTo(1.0 / 3, 5), 0.33333);
    // Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(T::roundTo(2.5, 0), 3);
    EXPECT_EQ(T::roundTo(-2.5, 0), -3);
    EXPECT_EQ(T::roundTo(1.005 * 1, 8), 1.005);
    for (const auto &[v, text] : std::vector<std::pair<double, QString>>{
             {2, "2.0"}, {1.5, "1.5"}, {-0.25, "-0.25"}, {50, "50.0"}, {-40, "-40.0"}, {3.3, "3.3"}, {1000, "1000.0"}})
        EXPECT_EQ(T::decimalText(v), text) << v;
    EXPECT_EQ(T::timeValue(7, "00", 0.1), 7);
    EXPECT_EQ(T::timeValue(3, "03", 0.1), 0.3); // not 0.30000000000000004
}

TEST_F(AnalysisToolsTest, SmoothingWindowsTable)
{
    struct Case {
        double window;
        QList<std::optional<double>> in;
        QList<double> out;
    };
    // Each average is taken from the values before smoothing. For 0, 3, 0, 3, 0 at window 3, row 2
    // is (3 + 0 + 3) / 3 = 2; had row 1 already been overwritten with 1, it would be 1.33. Rows
    // too near an end for a full window keep their value, and results are rounded to five
    // decimals.
    const std::vector<Case> cases = {
        {3, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {3, {0, 3, 0, 3, 0}, {0, 1, 2, 1, 0}},
        // Seven rows at window 5: only rows 2, 3 and 4 change.
        {5, {10, 0, 0, 10, 0, 0, 10}, {10, 0, 4, 2, 4, 0, 10}},
        {3, {0, 1, 0}, {0, 0.33333, 0}},
        // Fewer rows than the window: nothing changes.
        {5, {1, 9, 1, 9}, {1, 9, 1, 9}},
    };
    for (const auto &c : cases) {
        dataLogging->setSmoothSize(c.window);
        rows(c.in);
        ASSERT_TRUE(T::smooth(*dataLogging, *device));
        EXPECT_EQ(values(), c.out) << "window " << c.window;
        // The other sensor of the same rows is untouched.
        EXPECT_EQ(values(54), QList<double>(c.in.size(), 500));
    }
}

TEST_F(AnalysisToolsTest, SmoothingDividesByTheReadingsFound)
{
    // Row 2 lacks the reading: its neighbours average the two they have.
    rows({3, 6, std::nullopt, 9, 12});
    ASSERT_TRUE(T::smooth(*dataLogging, *device));
    // Row 1 is (3 + 6) / 2 = 4.5 and row 3 is (9 + 12) / 2 = 10.5. Four values come back for five
    // rows, because row 2 has no reading of this sensor.
    EXPECT_EQ(values(), (QList<double>{3, 4.5, 10.5, 12}));
    ASSERT_EQ(device->onlineData()[2].data.size(), 1); // the row without it gains none

    // Readings without a value count as missing; a window with none stays empty.
    rows({1, NAN, NAN, NAN, 5});
    ASSERT_TRUE(T::smooth(*dataLogging, *device));
    // Unlike a missing reading, one without a value can be filled from its neighbours: row 1 finds
    // only the 1. Row 2 still stays empty, which shows that the value just given to row 1 is not
    // used for it.
    EXPECT_EQ(device->onlineData()[1].data[0].value, 1.0);
    EXPECT_FALSE(device->onlineData()[2].data[0].value.has_value());
    EXPECT_EQ(device->onlineData()[3].data[0].value, 5.0);
}

TEST_F(AnalysisToolsTest, SmoothingMovesItsAnnotationsDropsItsRegressionsAndCloses)
{
    setRate(QStringLiteral("03"), 0.1);
    rows({0, 3, 0, 3, 0});
    dataLogging->setShowAverageDataModal(true);
    // A marker on sample 1; a note of the series at sample 2 (time 0.2); a note
    // of the other series at the same time; a note shown in minutes, found by
    // its sample number.
    dataLogging->addMarkAnnotations(CropData(1, 1, 0.1, 3, QString(), 7, 30));
    NoteData own;
    own.id = 1;
    own.x = 0.2;
    own.sampleNumber = 2;
    own.lineId = 30;
    NoteData other = own;
    other.id = 2;
    other.lineId = 54;
    other.y = 500;
    NoteData minutes = own;
    minutes.id = 3;
    // Position and sample number disagree on purpose. The position is 0.2 s, sample 2, whose
    // smoothed value is 2, while the number says sample 3, whose value is 1; the 1 expected below
    // proves that the number decides.
    minutes.x = 0.2 / 60;
    minutes.sampleNumber = 3;
    dataLogging->AddNoteAnnotations(own);
    dataLogging->AddNoteAnnotations(other);
    dataLogging->AddNoteAnnotations(minutes);
    dataLogging->AddBarNoteAnnotations(own);
    dataLogging->addRegressionList(regression(1, 30));
    dataLogging->addRegressionList(regression(2, 54));

    ASSERT_TRUE(T::smooth(*dataLogging, *device));
    // Replacing a marker in the store takes effect on the next turn, so pending work has to run
    // before the annotations are read. The smoothed series is 0, 1, 2, 1, 0.
    scheduler->runDue();
    EXPECT_EQ(dataLogging->markAnnotations()[0].y, 1);
    EXPECT_EQ(dataLogging->noteAnnotations()[0].y, 2);
    EXPECT_EQ(dataLogging->noteAnnotations()[1].y, 500);
    EXPECT_EQ(dataLogging->noteAnnotations()[2].y, 1);
    EXPECT_EQ(dataLogging->barNoteAnnotations()[0].y, 2);
    // The line fitted to sensor 30 described values that are now gone; the one of sensor 54 still
    // fits its data and stays.
    ASSERT_EQ(dataLogging->regressionList().size(), 1);
    EXPECT_EQ(dataLogging->regressionList()[0].lineId, 54);
    EXPECT_FALSE(dataLogging->showAverageDataModal());
}

TEST_F(AnalysisToolsTest, SmoothingWithoutALineActiveSeriesChangesNothing)
{
    rows({0, 3, 0});
    auto series = dataLogging->loggingData();
    for (auto &s : series)
        s.isActive = false;
    // The loop changed a copy of the series, so nothing is inactive until the list is set back.
    dataLogging->setLoggingData(series);
    dataLogging->setShowAverageDataModal(true);
    EXPECT_FALSE(T::smooth(*dataLogging, *device));
    EXPECT_EQ(values(), (QList<double>{0, 3, 0}));
    EXPECT_TRUE(dataLogging->showAverageDataModal());
}

TEST_F(AnalysisToolsTest, RegressionAtTheManualRate)
{
    // The last row is an outlier just past the markers. Samples 1 to 3 lie on y = 2t; taking in
    // sample 4 as well would raise the slope to 29.6.
    rows({0, 2, 4, 6, 100}, 0);
    // Markers may be set in either order; the fit must start at the lower one both times.
    for (const auto &[first, second] : {std::pair{1.0, 3.0}, std::pair{3.0, 1.0}}) {
        markers(first, second);
        const auto r = T::fitRegression(*dataLogging, *device);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->a, 2);
        EXPECT_NEAR(r->b, 0, 1e-12);
        EXPECT_EQ(r->str, "Y= 2.0t + 0.0");
        EXPECT_EQ(r->lineId, 30);
        EXPECT_EQ((std::vector<double>{r->startX, r->middleX, r->endX}), (std::vector<double>{1, 2, 3}));
        EXPECT_NEAR(r->startY, 2, 1e-12);
        EXPECT_NEAR(r->middleY, 4, 1e-12);
        EXPECT_NEAR(r->endY, 6, 1e-12);
    }
    ASSERT_TRUE(T::addRegression(*dataLogging, *device));
    ASSERT_TRUE(T::addRegression(*dataLogging, *device));
    ASSERT_EQ(dataLogging->regressionList().size(), 2);
    // The id is the clock's milliseconds. Virtual time stands still between the two calls, so the
    // second would get the same id and takes the next number instead.
    EXPECT_EQ(dataLogging->regressionList()[0].id, scheduler->currentDateTimeUtc().toMSecsSinceEpoch());
    EXPECT_EQ(dataLogging->regressionList()[1].id, dataLogging->regressionList()[0].id + 1);
}

TEST_F(AnalysisToolsTest, RegressionInSecondsAndItsText)
{
    setRate(QStringLiteral("03"), 0.1);
    QList<std::optional<double>> in;
    // The value rises 0.5 per sample and a sample lasts 0.1 s, so the slope is 5 per second.
    // Markers on samples 20 and 10 become 2.0 s and 1.0 s.
    for (int i = 0; i <= 30; ++i)
        in.append(0.5 * i);
    rows(in);
    markers(20, 10);
    const auto r = T::fitRegression(*dataLogging, *device);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->startX, 1.0);
    EXPECT_EQ(r->endX, 2.0);
    EXPECT_NEAR(r->a, 5, 1e-9);

    // A negative intercept becomes the operator, giving "- 1.25" rather than "+ -1.25". Numbers
    // keep at most two decimals and at least one.
    EXPECT_EQ(T::regressionText(0.5, -1.25), "Y= 0.5t - 1.25");
    EXPECT_EQ(T::regressionText(1.234, -0.5), "Y= 1.23t - 0.5");
    EXPECT_EQ(T::regressionText(-0.25, 3), "Y= -0.25t + 3.0");
}

TEST_F(AnalysisToolsTest, RegressionThatCannotBeFittedAddsNothing)
{
    rows({1, 2, std::nullopt, 4});
    // Samples 1 and 3 alone would define a line, yet one gap inside the range refuses the whole
    // fit.
    markers(1, 3); // sample 2 lacks the reading
    EXPECT_FALSE(T::addRegression(*dataLogging, *device));
    markers(1, 1.5); // a single sample
    EXPECT_FALSE(T::addRegression(*dataLogging, *device));
    markers(10, 20); // nothing in range
    EXPECT_FALSE(T::addRegression(*dataLogging, *device));
    // Equal x: two rows with the same sample number.
    rows({1, 2});
    auto twice = device->onlineData();
    // Both rows now lie at x = 0, inside the markers, so there are two points but no spread in x
    // to divide by for a slope.
    twice[1].sampleNumber = 0;
    device->replaceOnlineDataList(twice);
    markers(0, 0.5);
    EXPECT_FALSE(T::addRegression(*dataLogging, *device));
    dataLogging->resetMarkAnnotations();
    EXPECT_FALSE(T::addRegression(*dataLogging, *device));
    EXPECT_TRUE(dataLogging->regressionList().isEmpty());
}

TEST_F(AnalysisToolsTest, CropKeepsTheMarkedStretch)
{
    setRate(QStringLiteral("02"), 1);
    QList<std::optional<double>> in(100, 1.0);
    for (const auto &[first, second] : {std::pair{40.0, 10.0}, std::pair{10.0, 40.0}}) {
        // Filled again on each pass, because the crop before it cut the rows and removed the
        // markers.
        rows(in);
        markers(first, second, first, second);
        ASSERT_TRUE(T::crop(*dataLogging, *device));
        // Both marked samples are kept: 40 - 10 + 1 = 31. The rows hold on to their sample numbers
        // instead of starting again at 0.
        ASSERT_EQ(device->onlineData().size(), 31);
        EXPECT_EQ(device->onlineData().first().sampleNumber, 10);
        EXPECT_EQ(device->onlineData().last().sampleNumber, 40);
        EXPECT_TRUE(dataLogging->markAnnotations().isEmpty());
        EXPECT_EQ(dataLogging->lineChartMinimumX(), 10);
        EXPECT_EQ(dataLogging->lineChartMaximumX(), 40);
        EXPECT_EQ(dataLogging->barChartMinimumX(), 10);
        EXPECT_TRUE(dataLogging->isCroped());
    }
    EXPECT_FALSE(T::crop(*dataLogging, *device)); // no markers left
}

TEST_F(AnalysisToolsTest, CropThatChangesTheTimeUnitSetsTheMarkedSamplesInTheNewUnit)
{
    // 700 rows at 1 s are shown in minutes; 551 rows after the crop in seconds.
    setRate(QStringLiteral("02"), 1);
    rows(QList<std::optional<double>>(700, 1.0));
    ASSERT_EQ(dataLogging->samplesMode(700), "minute");
    markers(100, 650, 100 / 60.0, 650 / 60.0);
    ASSERT_TRUE(T::crop(*dataLogging, *device));
    ASSERT_EQ(device->onlineData().size(), 551);
    // At 1 s a sample's number is also its time in seconds. Carrying over the markers' positions
    // in minutes would give about 1.67 and 10.83 here.
    EXPECT_EQ(dataLogging->lineChartMinimumX(), 100);
    EXPECT_EQ(dataLogging->lineChartMaximumX(), 650);
}

TEST_F(AnalysisToolsTest, StatisticsOfTheShownSeries)
{
    setRate(QStringLiteral("02"), 1, QStringLiteral("1 sample/s"));
    rows({1.24, 2.5, 3.76});
    auto entries = device->sensorsData();
    // Precision is set on the device's sensor list and the unit on the run's series too. With the
    // device list emptied further down, the text still ends in V but loses its decimal, so the
    // unit comes from the series and the precision from the device.
    entries[0].precision = 1;
    entries[0].unit = QStringLiteral("V");
    device->resetSensorsData();
    for (const auto &e : entries)
        device->appendSensorData(e);
    auto series = dataLogging->loggingData();
    for (auto &s : series)
        if (s.id == 30)
            s.unit = QStringLiteral("V");
    dataLogging->setLoggingData(series);

    auto s = T::statistics(*dataLogging, *device);
    EXPECT_EQ(s.sensor, dataLogging->getActiveLoggingData().name);
    EXPECT_EQ(s.maximum, "3.8 V");
    EXPECT_EQ(s.minimum, "1.2 V");
    EXPECT_EQ(s.average, "2.5 V");
    EXPECT_EQ(s.samples, 3);
    EXPECT_EQ(s.rate, translate(QStringLiteral("1_Sec"))); // its code's label, not the one it was saved with

    // The bar view takes the bar-active series.
    dataLogging->setBarActiveLoggingDataById(54);
    dataLogging->setActiveFunction(QStringLiteral("Bars"));
    s = T::statistics(*dataLogging, *device);
    EXPECT_EQ(s.sensor, dataLogging->getBarActiveLoggingData().name);
    EXPECT_EQ(s.samples, 3);
    // Only the number before the space is compared, with its decimals taken from the sensor table
    // rather than written out here.
    EXPECT_EQ(s.maximum.section(' ', 0, 0), QString::number(500.0, 'f', Sensors::getSensorData(54).precision.value_or(0)));

    // Without a device list the precision is 0.
    dataLogging->setActiveFunction(QStringLiteral("Line"));
    device->resetSensorsData();
    EXPECT_EQ(T::statistics(*dataLogging, *device).maximum, "4 V");

    // No values: dashes and no samples.
    device->replaceOnlineDataList({});
    s = T::statistics(*dataLogging, *device);
    EXPECT_EQ(s.samples, 0);
    EXPECT_EQ(s.maximum, "\u2014");
    EXPECT_EQ(s.average, "\u2014");
}

TEST_F(AnalysisToolsTest, RangeFieldFilter)
{
    // The filter runs on unfinished input, so an empty field and a lone minus must pass or -12
    // could not be typed. Leading zeros pass as well; the focus rule deals with them.
    for (const QString &ok : QStringList{"", "-", "-12", "0", "007", "123"})
        EXPECT_TRUE(T::rangeFieldAccepts(ok)) << ok.toStdString();
    for (const QString &bad : QStringList{".", "1-", "1.5", "--1", "a", " 1"})
        EXPECT_FALSE(T::rangeFieldAccepts(bad)) << bad.toStdString();
}

TEST_F(AnalysisToolsTest, RangeFocusRules)
{
    // The result is the text to put in the field: an empty string clears it, and nullopt leaves it
    // as it is.
    struct Case {
        QString own, other;
        bool isMax, gained;
        qint64 sensor;
        std::optional<QString> result;
    };
    // Text with a needless leading zero, such as 007 or -012, is cleared on gaining and on losing
    // focus, while a plain 0 stays on losing it. A number outside the sensor's range is clamped on
    // losing focus, so 80 becomes 50.0 for sensor 30. That needs a number in both fields and the
    // maximum above the minimum: 120 beside an empty field stays.
    const std::vector<Case> cases = {
        {"-0", "5", false, true, 30, ""},
        {"-012", "5", true, false, 30, ""},
        {"007", "5", true, true, 30, ""},
        {"0", "50", false, false, 30, std::nullopt},
        {"80", "10", true, false, 30, "50.0"},
        {"80", "10", true, true, 30, std::nullopt}, // gaining focus clamps nothing
        {"-60", "20", false, false, 30, "-40.0"},
        {"2000", "0", true, false, 20, "1000.0"},
        {"4", "0", true, false, 82, "3.0"},
        {"-5", "10", false, false, 54, "0.0"},
        {"0.0", "10", false, true, 54, ""},
        {"5", "8", true, false, 30, std::nullopt}, // maximum not above minimum
        {"8", "5", false, false, 30, std::nullopt},
        {"-", "5", false, false, 30, std::nullopt},
        {"120", "", true, false, 30, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(T::rangeFocusRule(c.own, c.other, c.isMax, c.gained, c.sensor), c.result)
            << c.own.toStdString() << " / " << c.other.toStdString();
}

TEST_F(AnalysisToolsTest, ColourableSensorsOfTheRun)
{
    device->setSensorsId({30, 21, 85});
    device->resetSensorsData();
    for (qint64 id : {30, 21, 85})
        device->appendSensorData(Sensors::getSensorData(id));
    // Sensor 30 is on the device but not in the run, so it drops out; 85 is in the run but cannot
    // be coloured. Only 21 passes both tests.
    device->setOnlineSensorsIdList({21, 85});
    EXPECT_EQ(T::colourableSensorIds(*device), (QList<qint64>{21}));
    device->setOnlineSensorsIdList({85});
    EXPECT_TRUE(T::colourableSensorIds(*device).isEmpty());
}

} // namespace
} // namespace brenlow::test
