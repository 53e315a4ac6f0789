/*
 * Tests the rules behind the line and column charts: turning recorded rows into points, choosing
 * axis units and intervals, placing markers and notes, and reducing and painting the line. Many
 * results depend on shared controller state, namely the rate, the main mode, the dilution switch
 * and the zoom span, so tests set these before building a SplineModel. LinearHandle supplies a
 * predictable mapping between values and pixels, and settle lets deferred changes to that state
 * land before they are read. The geometric parts, from ViewSpan and AxisStep to the stroke
 * outline, take their input as arguments.
 */
#include "support/ModeFixture.h"
#include "support/QtPrinters.h"

#include "core/Helpers.h"
#include "datalogging/chart/ColumnLabels.h"
#include "datalogging/chart/ColumnTimeAxis.h"
#include "datalogging/chart/PixelColumns.h"
#include "datalogging/chart/SplineInterpolation.h"
#include "datalogging/chart/SplineModel.h"
#include "datalogging/chart/StrokeOutline.h"
#include "datalogging/chart/TimeAxisRules.h"
#include "datalogging/chart/ViewSpan.h"
#include "datalogging/chart/AxisSteps.h"
#include "datalogging/model/SeriesController.h"
#include "protocol/Rate.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace brenlow::test {
namespace {

// A plot of 1000 × 500 pixels over x 0..100 and y lo..hi (pixel y grows downwards).
class LinearHandle : public SeriesController {
public:
    // The range must not be empty, as both mappings divide by it: hi has to differ from lo, and
    // xMax from 0.
    LinearHandle(double xMax, double lo, double hi) : m_xMax(xMax), m_lo(lo), m_hi(hi) {}
    QPointF pointToPixel(const QPointF &p) const override
    {
        // With x up to 100 and y 0 to 100, the point (50, 50) lands on pixel (500, 250), and a
        // value at hi lands on pixel row 0.
        return {p.x() / m_xMax * 1000, 500 - (p.y() - m_lo) / (m_hi - m_lo) * 500};
    }
    QPointF pixelToPoint(const QPointF &px) const override
    {
        // The exact inverse: pixel (505, 250) reads as x 50.5 and y 50 for the same ranges.
        return {px.x() / 1000 * m_xMax, m_lo + (500 - px.y()) / 500 * (m_hi - m_lo)};
    }

private:
    double m_xMax, m_lo, m_hi;
};

class SplineLogicTest : public ModeFixture {
protected:
    // Builds the Rate by hand, so a test chooses the seconds per sample itself along with the
    // code.
    void rate(const char *code, double seconds) { device->setOnlineRate(Rate{seconds, QString(), QString::fromLatin1(code)}); }

    // Rows of sensors 30 (line-active, 0..100) and 54 (-40..125).
    static QList<OnlineData> rows(int count, double value = 50)
    {
        QList<OnlineData> out;
        for (int i = 0; i < count; ++i) {
            OnlineData row;
            row.sampleNumber = i;
            for (qint64 id : {30, 54}) {
                SensorData reading;
                reading.ID = id;
                // Sensor 30 climbs by one a row, so a value reveals its row: row 3 holds 53 by
                // default. Sensor 54 stays at 42.5, the middle of its range of -40 to 125.
                reading.value = id == 30 ? value + i : 42.5;
                row.data.append(reading);
            }
            out.append(row);
        }
        return out;
    }

    void series()
    {
        // Series 30 is the active one. Tests of sides, dragging and tapping need this set-up
        // first, because they work on the active line.
        LoggingData temperature{30, "°C", "Temperature", "#E7A900", true, false, false, true, 0, 100, false, "#E7A900", false, 0, 100};
        LoggingData light{54, "lx", "Light", "#D679B3", false, false, false, true, -40, 125, false, "#D679B3", false, -40, 125};
        dataLogging->setLoggingData({temperature, light});
        device->setOnlineSensorsIdList({30, 54});
    }

    void settle() { scheduler->advance(1); }
};

TEST_F(SplineLogicTest, PointsDilutionAndPlaceholder)
{
    // No rows still give one point at x 0, so callers can take the first point or lastX without
    // checking for an empty list.
    SplineModel none({}, 100, 0, 0);
    ASSERT_EQ(none.data().size(), 1);
    EXPECT_TRUE(none.isPlaceholder());
    EXPECT_EQ(none.data().first().x, 0);

    dataLogging->setIsDilutionDataActive(true);
    // The step is the row count divided by 2000, rounded down. 3999 rows give step 1 and keep
    // every point; 4000 give step 2 and end at 3998; 6000 give step 3 and end at 1999 × 3 = 5997.
    const struct {
        int rows;
        qsizetype points;
        double secondX, lastX;
    } cases[] = {{2000, 2000, 1, 1999}, {2001, 2001, 1, 2000}, {3999, 3999, 1, 3998}, {4000, 2000, 2, 3998}, {6000, 2000, 3, 5997}};
    for (const auto &c : cases) {
        SplineModel model(rows(c.rows), 100, 100, 0);
        EXPECT_EQ(model.data().size(), c.points) << c.rows;
        EXPECT_EQ(model.data()[1].x, c.secondX) << c.rows;
        EXPECT_EQ(model.lastX(), c.lastX) << c.rows;
    }
    dataLogging->setIsDilutionDataActive(false);
    // With dilution off there is no limit: all 10000 rows become points.
    EXPECT_EQ(SplineModel(rows(10000), 100, 100, 0).data().size(), 10000);

    // Appending drops the placeholder and keeps the row's own readings.
    const auto source = rows(3);
    // The arguments are the first row and the count: rows 1 and 2 are taken, and row 2 holds 50 +
    // 2 = 52.
    none.appendRows(source, 1, 2);
    ASSERT_EQ(none.data().size(), 2);
    EXPECT_EQ(none.data()[0].x, 1);
    EXPECT_EQ(none.data()[1].y[0].value, 52);
}

// A run cut off and going on later: samples 0 … 2999, then 3088 … 4087. The
// line breaks between the two points about the missing numbers, and nowhere
// else, whether every row is a point or every second one (after a run).
TEST_F(SplineLogicTest, AGapInTheSampleNumbersBreaksTheLineOnlyThere)
{
    // Index 3000 becomes sample 3088 and index 3999 becomes 4087, while the list itself stays
    // unbroken; only the numbers tell of the gap.
    QList<OnlineData> cut = rows(4000);
    for (qsizetype i = 3000; i < cut.size(); ++i)
        cut[i].sampleNumber += 88;
    for (const bool diluted : {false, true}) {
        SCOPED_TRACE(diluted ? "diluted" : "every row");
        dataLogging->setIsDilutionDataActive(diluted);
        const SplineModel model(cut, 100, 100, 0);
        const SplinePoints &points = model.data();
        ASSERT_EQ(points.size(), diluted ? 2000 : 4000);
        QList<qsizetype> gaps, flagged;
        for (qsizetype i = 0; i < points.size(); ++i)
            if (points.gapBefore(i))
                gaps.append(i);
        // The walk over all rows must flag the same place as asking gapBefore point by point,
        // since both answer the same question.
        qsizetype i = 0;
        points.forEachRow(0, [&](double, const SampleReadings &, bool gap) {
            if (gap)
                flagged.append(i);
            ++i;
        });
        // With every second row a point, row 3000 is point 1500.
        const qsizetype after = diluted ? 1500 : 3000;
        EXPECT_EQ(gaps, QList<qsizetype>{after});
        EXPECT_EQ(flagged, gaps);
        // The break lies midway between the neighbours. When diluted, the point before it is
        // sample 2998, so the break is at (2998 + 3088) / 2 = 3043.
        EXPECT_EQ(points.gapX(after), (points.x(after - 1) + 3088) / 2);
    }
    dataLogging->setIsDilutionDataActive(false);
    // Numbers as a file may hold them: no overflow, and a step back is no gap.
    EXPECT_TRUE(SplinePoints::apart(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 1));
    EXPECT_FALSE(SplinePoints::apart(5, 4, 1));
    // The last argument is the normal distance between two points: with every second row drawn, 4
    // to 6 is simply the next point.
    EXPECT_FALSE(SplinePoints::apart(4, 6, 2));
}

TEST_F(SplineLogicTest, ChartPointsReadTheRecordingInPlace)
{
    // Works on the device's own list by reference. The lists are implicitly shared, so a copy kept
    // by the model would make the next append to the recording duplicate all its rows.
    auto &recording = device->onlineDataRef();
    recording = rows(3000);
    SplineModel model = SplineModel::fromControllers();
    ASSERT_EQ(model.data().size(), 3000);
    // Reading in place: the recording stays the only holder of its rows.
    EXPECT_TRUE(recording.isDetached());
    EXPECT_EQ(model.data()[2999].y.value(0), 50 + 2999);

    // Appended rows are read as they come; rows of another list are copied.
    recording.append(rows(3001).last());
    // Row 3000 is already in the recording when it is announced to the model, the order a live run
    // follows.
    model.appendRows(recording, 3000, 1);
    EXPECT_EQ(model.lastX(), 3000);
    // These rows come from a list the model was not built on, so they have to stay readable apart
    // from the recording.
    const auto other = rows(3003);
    model.appendRows(other, 3001, 2);
    ASSERT_EQ(model.data().size(), 3003);
    EXPECT_EQ(model.lastX(), 3002);

    // Rows cleared before the chart rebuilds: nothing is read past their end.
    SplineModel live = SplineModel::fromControllers();
    // The model has not been told of the clearing; it must notice the empty list itself and act
    // like one built without rows.
    recording.clear();
    EXPECT_TRUE(live.isPlaceholder());
    EXPECT_EQ(live.lastX(), 0);
    EXPECT_FALSE(live.nearestPoint(10).has_value());

    dataLogging->setIsDilutionDataActive(true);
    // The switch is on before the model is built, so reading in place has to step through the rows
    // too: 6000 rows give step 3.
    recording = rows(6000);
    const SplineModel diluted = SplineModel::fromControllers();
    ASSERT_EQ(diluted.data().size(), 2000);
    EXPECT_EQ(diluted.data()[1].x, 3);
    dataLogging->setIsDilutionDataActive(false);
}

TEST_F(SplineLogicTest, KeysColoursRescalingAndValueAxis)
{
    LoggingData s{54, "lx", "Light", "#D679B3", false, false, false, true, -40, 125, false, "#D679B3", false, -40, 125};
    // The key joins id, unit and the active series' id with the series' state. A change in any of
    // these gives another key, so a chart series is not mistaken for its earlier self.
    EXPECT_EQ(SplineModel::seriesKey(s, 30, "minute"), "spline_line_54_minute_false_30");
    s.isPoint = true;
    s.isActive = true;
    // An empty unit leaves its place in the key empty, hence the two underscores in a row.
    EXPECT_EQ(SplineModel::seriesKey(s, 54, ""), "scatter_54__true_54");
    EXPECT_EQ(SplineModel::predictionKey(30, "hour"), "prediction_hour_30");
    EXPECT_EQ(SplineModel::regressionKey(s, 54, ""), "spline_regression_54__true_54");

    EXPECT_EQ(SplineModel::seriesColor(s), QColor("#D679B3"));
    s.isActive = false;
    // An inactive series gets the lighter variant of its colour, and a hidden one keeps a colour
    // with alpha 0.
    EXPECT_EQ(SplineModel::seriesColor(s), QColor(Helpers::getOpacityLineColorByColor("#D679B3")));
    s.isVisible = false;
    EXPECT_EQ(SplineModel::seriesColor(s).alpha(), 0);

    // 42.5 is halfway through -40 to 125, as 82.5 / 165 = 0.5, so it lands halfway through 0 to
    // 100.
    EXPECT_DOUBLE_EQ(SplineModel::rescaled(42.5, -40, 125, 0, 100), 50);
    EXPECT_DOUBLE_EQ(SplineModel::rescaled(7, 3, 3, 10, 100), 10); // no range: at the axis minimum

    // A fifth of the range, rounded to one decimal: 3.3 / 5 = 0.66 becomes 0.7. An empty range
    // gives 1.
    EXPECT_EQ(SplineModel::valueAxisInterval(0, 100), 20);
    EXPECT_EQ(SplineModel::valueAxisInterval(0, 3.3), 0.7);
    EXPECT_EQ(SplineModel::valueAxisInterval(5, 5), 1);
    // A fifth of 0.2 is 0.04, which one decimal would round to 0; an interval of 0 would never get
    // along the axis.
    EXPECT_GT(SplineModel::valueAxisInterval(0, 0.2), 0);
    // The zone widens as the bounds get larger, from 32 for an empty range at 0 to 48 for -1100 to
    // 1100.
    EXPECT_EQ(SplineModel::tapZoneWidth(0, 100), 40);
    EXPECT_EQ(SplineModel::tapZoneWidth(-1100, 1100), 48);
    EXPECT_EQ(SplineModel::tapZoneWidth(0, 0), 32);

    const struct {
        const char *code;
        // 500 samples times the seconds each one takes: code 01 gives 500 × 60 = 30000 and code 05
        // gives 500 × 0.01 = 5. An unknown code returns the last argument, 77.
        double expected;
    } planned[] = {{"00", 500}, {"01", 30000}, {"02", 500}, {"03", 50}, {"04", 20}, {"05", 5},
                   {"06", 0.5}, {"07", 0.02}, {"08", 0.005}, {"zz", 77}};
    for (const auto &p : planned)
        EXPECT_DOUBLE_EQ(SplineModel::plannedDuration(p.code, 500, 77), p.expected) << p.code;

    EXPECT_EQ(SplineModel::noteBubbleOffset(true, true, true), -32);
    EXPECT_EQ(SplineModel::noteBubbleOffset(false, false, false), 6);
    EXPECT_EQ(SplineModel::noteBubbleOffset(false, true, false), -5);
}

TEST_F(SplineLogicTest, XFunctionsFollowRateAndUnit)
{
    rate("02", 1);
    // 251 rows end at sample 250, which at one second each is still shown in seconds, so x values
    // pass through unchanged.
    SplineModel seconds(rows(251), 100, 100, 0);
    EXPECT_EQ(seconds.normalizedX(120), 120);
    EXPECT_EQ(seconds.xAxisDisplayText(12), "12.0 " + dataLogging->samplesModeLabel(250));
    EXPECT_EQ(seconds.timeScaleSampleCount(), 250);

    SplineModel minutes(rows(1200), 100, 100, 0); // 1199 s: minutes
    // 1199 samples at code 02 are shown in minutes, so 120 s reads as 2.
    EXPECT_DOUBLE_EQ(minutes.normalizedX(120), 2);
    EXPECT_DOUBLE_EQ(minutes.deNormalizedX(2), 2); // no unit undone

    rate("05", 0.01);
    SplineModel fast(rows(10), 100, 100, 0);
    // The sample number is multiplied by the time per sample, 250 × 0.01 = 2.5, and here the
    // inverse leads back to 250.
    EXPECT_DOUBLE_EQ(fast.normalizedX(250), 2.5);
    EXPECT_DOUBLE_EQ(fast.deNormalizedX(2.5), 250);

    rate("00", 0);
    SplineModel manual(rows(10), 100, 100, 0);
    // Without a time per sample, x is the sample number itself, and neither title nor text carries
    // a unit.
    EXPECT_EQ(manual.normalizedX(12), 12);
    EXPECT_EQ(manual.xAxisDisplayText(12), "12.0");
    EXPECT_EQ(manual.xAxisTitle(), translate("Sample"));
    EXPECT_EQ(manual.xAxisDecimals(), 0);
}

TEST_F(SplineLogicTest, LiveMaximumIntervalAndItsAdvance)
{
    rate("00", 0);
    // Recording has to be on, since the live rules for maximum and interval apply in this mode.
    device->setMainMode("01");
    const auto data = rows(5);
    SplineModel model(data, 100, 100, 0);
    const struct {
        double maximum, interval;
        // 100 / 4, 130 / 5 and 171 / 9 give whole steps. 121 and 146 divide evenly by no number
        // from 4 to 9, so they take a plain quarter, and the maximum moves on by 25.
        bool advanced;
    } cases[] = {{100, 25, false}, {130, 26, false}, {121, 30.25, true}, {146, 36.5, true}, {171, 19, false}};
    for (const auto &c : cases) {
        dataLogging->setLineChartMaximumXAccordingSamples(c.maximum);
        ASSERT_EQ(dataLogging->lineChartMaximumX(), c.maximum);
        EXPECT_EQ(model.calculateMaximum(), c.maximum);
        EXPECT_EQ(model.calculateInterval(), c.interval) << c.maximum;
        // The new maximum is read after a scheduler step, so the advance may be applied later than
        // the call that asked for the interval.
        settle();
        EXPECT_EQ(dataLogging->lineChartMaximumX(), c.advanced ? c.maximum + 25 : c.maximum) << c.maximum;
    }

    // A fast rate scales the maximum and never advances it.
    rate("05", 0.01);
    dataLogging->resetLineChartMaximumX();
    const auto live = TimeAxis::liveInterval("05", 1.21);
    // 1.21 / 4 = 0.3025 has no whole step either, yet code 05 must not advance, whereas code 04
    // with 121 does.
    EXPECT_DOUBLE_EQ(live.value, 0.3025);
    EXPECT_FALSE(live.advance);
    EXPECT_TRUE(TimeAxis::liveInterval("04", 121).advance);
}

TEST_F(SplineLogicTest, FittedIntervalsAndIdleAxis)
{
    const struct {
        // Anything that cannot be divided sensibly, from 0 and negatives to NaN and infinity,
        // gives 1, so the step stays above zero. 1e300 must stay a floating-point sum and give its
        // quarter.
        double v, interval;
    } fitted[] = {{40, 10}, {37, 10}, {12.5, 2}, {0.5, 1}, {0, 1}, {-3, 1}, {qQNaN(), 1}, {qInf(), 1}, {1e300, 2.5e299}};
    for (const auto &f : fitted)
        EXPECT_DOUBLE_EQ(TimeAxis::fittedInterval(f.v), f.interval) << f.v;

    rate("02", 1);
    device->setMainMode("00");
    SplineModel idle(rows(251), 100, 100, 0);
    EXPECT_EQ(idle.calculateMaximum(), 250);
    // 250 is split into five steps of 50.
    EXPECT_EQ(idle.calculateInterval(), 50);
    EXPECT_EQ(idle.xAxisTitle(), dataLogging->localizedTimeAxisTitle(250));

    // Cropped from 30: the interval of 90 − 30.
    dataLogging->setLineMinMaxX(30, 90);
    SplineModel cropped(rows(91), 100, 100, 0);
    EXPECT_EQ(cropped.calculateMaximum(), 90);
    // The visible part is 60 wide and split into four steps of 15; the maximum itself is still 90.
    EXPECT_EQ(cropped.calculateInterval(), 15);
}

TEST_F(SplineLogicTest, ZoomEndChoosesTheUnitAndTheZoomedSpan)
{
    // The duration times the zoom factor picks the unit: 600 × 0.25 = 150 s stays in seconds, 600
    // × 0.5 = 300 s means minutes. From 180 s on it is minutes and from 10800 s hours, well below
    // the bounds used without zoom. A duration of 0 gives no unit.
    EXPECT_EQ(TimeAxis::zoomEndUnit(600, 0.25), "second");
    EXPECT_EQ(TimeAxis::zoomEndUnit(600, 0.5), "minute");
    EXPECT_EQ(TimeAxis::zoomEndUnit(360, 0.5), "minute"); // exactly 180 s
    EXPECT_EQ(TimeAxis::zoomEndUnit(10800, 1), "hour");
    EXPECT_EQ(TimeAxis::zoomEndUnit(20000, 0.6), "hour");
    EXPECT_EQ(TimeAxis::zoomEndUnit(0, 0.5), "");

    rate("02", 1);
    device->setMainMode("00");
    SplineModel model(rows(601), 100, 100, 0); // T = 600 s
    // A quarter of 600 s is 150 s, so the unit is forced to seconds and the span is stored as 150.
    model.onZoomEnd("timeAxis", "", 0.25);
    EXPECT_EQ(dataLogging->forceSamplesMode(), "second");
    EXPECT_DOUBLE_EQ(dataLogging->rangeSplineAfterZoom(), 150);
    // The axis is given without a name here and is recognised by its title, which starts with the
    // translated word for time.
    model.onZoomEnd("", translate("Time") + " [min]", 0.5);
    EXPECT_EQ(dataLogging->forceSamplesMode(), "minute");
    EXPECT_DOUBLE_EQ(dataLogging->rangeSplineAfterZoom(), 5); // 10 min × 0.5

    // The value axis changes nothing.
    model.onZoomEnd("primaryYAxis", "Temperature [°C]", 0.1);
    EXPECT_EQ(dataLogging->forceSamplesMode(), "minute");
    EXPECT_DOUBLE_EQ(dataLogging->rangeSplineAfterZoom(), 5);

    // An empty unit and a span of 0 are the values for no zoom, which hands the choice back to the
    // sample count.
    SplineModel::onZoomReset();
    EXPECT_EQ(dataLogging->forceSamplesMode(), "");
    EXPECT_EQ(dataLogging->rangeSplineAfterZoom(), 0);

    // "00": no duration, the unit stays, the span is still set.
    rate("00", 0);
    SplineModel manual(rows(101), 100, 100, 0);
    // The last sample is 100, so half of it leaves a span of 50 counted in samples.
    manual.onZoomEnd("timeAxis", "", 0.5);
    EXPECT_EQ(dataLogging->forceSamplesMode(), "");
    EXPECT_DOUBLE_EQ(dataLogging->rangeSplineAfterZoom(), 50);
}

TEST_F(SplineLogicTest, ColumnChartAxisRules)
{
    rate("02", 1);
    // Few columns get room beyond the last one, sample 11 giving a maximum of 13; with 40 columns
    // the axis ends at the last sample, 39.
    EXPECT_EQ(ColumnTimeAxis::maximum(12, 11), 13);
    // Steps whose labels read as their ticks: 13 → 14 / 7, 199 → 200 / 4.
    EXPECT_EQ(ColumnTimeAxis::interval(12, 11), 2);
    EXPECT_EQ(ColumnTimeAxis::interval(200, 199), 50);
    // A zoomed span takes the place of the maximum in the interval, and a span of 7 gives steps of
    // 1.
    dataLogging->setRangeBarAfterZoom(7);
    EXPECT_EQ(ColumnTimeAxis::interval(12, 11), 1);
    // 0 has to be put back, or the zoom would go on shaping the axis in the checks that follow.
    dataLogging->setRangeBarAfterZoom(0);
    EXPECT_EQ(ColumnTimeAxis::maximum(40, 39), 39);
    EXPECT_EQ(ColumnTimeAxis::title(40), dataLogging->localizedTimeAxisTitle(40));

    ColumnTimeAxis::onZoomEnd("timeAxis", 0, 0, 0.5); // no bars
    EXPECT_EQ(dataLogging->rangeBarAfterZoom(), 0);
    ColumnTimeAxis::onZoomEnd("other", 40, 39, 0.5);
    EXPECT_EQ(dataLogging->rangeBarAfterZoom(), 0);
    ColumnTimeAxis::onZoomEnd("timeAxis", 40, 39, 0.5);
    EXPECT_EQ(dataLogging->forceSamplesMode(), "second");
    // Half of the last sample, 39 × 0.5 = 19.5, at one second a sample.
    EXPECT_DOUBLE_EQ(dataLogging->rangeBarAfterZoom(), 19.5);

    rate("00", 0);
    EXPECT_EQ(ColumnTimeAxis::title(5), translate("Sample"));
    EXPECT_EQ(ColumnTimeAxis::decimals(), 0);
    // A known code answers by itself. For an unknown one the flag decides between 1 and the last
    // argument.
    EXPECT_EQ(TimeAxis::secondsPerSampleForZoom("05", false, 300), 0.01);
    EXPECT_EQ(TimeAxis::secondsPerSampleForZoom("zz", true, 300), 1);
    EXPECT_EQ(TimeAxis::secondsPerSampleForZoom("zz", false, 300), 300);
}

TEST(ViewSpanRule, AViewStaysWithinTheWholeSpan)
{
    // The whole is 100 wide, so with the fraction of 0.01 passed below, the narrowest view allowed
    // is 1 wide.
    const ViewSpan whole{-10, 90};
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *what;
        // Views that stick out are moved and keep their width: -30 to 10 becomes -10 to 30. A
        // narrow one is widened first and then moved: 89.9 to 90 grows about 89.95 to 89.45 to
        // 90.45, then slides back to 89 to 90.
        ViewSpan wanted, whole, held;
    } cases[] = {
        {"inside", {10, 30}, whole, {10, 30}},
        {"wider than the whole", {-40, 120}, whole, whole},
        {"a rounding error short of the whole", {-9.99999999995, 89.9999999999}, whole, whole},
        {"past the start", {-30, 10}, whole, {-10, 30}},
        {"past the end", {80, 100}, whole, {70, 90}},
        {"narrower than the deepest zoom, about its centre", {40, 40.2}, whole, {39.6, 40.6}},
        {"the deepest zoom at the end", {89.9, 90}, whole, {89, 90}},
        {"not a number", {nan, 30}, whole, whole},
        {"endless", {0, inf}, whole, whole},
        {"an empty whole leaves the view", {1, 2}, {5, 5}, {1, 2}},
        {"an endless whole leaves the view", {1, 2}, {0, inf}, {1, 2}},
    };
    for (const auto &c : cases) {
        // An unusable wish falls back to the whole span, while an unusable whole leaves the wish
        // alone, as there is nothing to hold it to.
        const ViewSpan held = ViewSpan::within(c.wanted, c.whole, 0.01);
        EXPECT_NEAR(held.lower, c.held.lower, 1e-9) << c.what;
        EXPECT_NEAR(held.upper, c.held.upper, 1e-9) << c.what;
    }
}

// The value axis at its whole span (its range padded by an interval each side)
// is labelled at its minimum and every interval above it up to its maximum,
// whatever the minimum: a set range or a crop has both ends labelled when the
// interval divides it.
TEST(AxisStepRule, TheValueAxisIsLabelledFromItsMinimum)
{
    const struct {
        const char *what;
        double lo, hi;
        int precision;
        // 10 to 32 has an interval of 22 / 5 = 4.4, so six labels reach both ends. From 21.37 the
        // step is 0.7, and the next tick after 24.87 would be past 24.9, so the top goes without a
        // label.
        QStringList labels; // within lo to hi
    } cases[] = {
        {"a set range", 10, 32, 0, {"10.0", "14.4", "18.8", "23.2", "27.6", "32.0"}},
        {"a crop from 60", 60, 93, 0, {"60.0", "66.6", "73.2", "79.8", "86.4", "93.0"}},
        {"below zero", -40, 125, 0, {"-40", "-7", "26", "59", "92", "125"}},
        {"from zero, as before", 0, 100, 1, {"0.0", "20.0", "40.0", "60.0", "80.0", "100.0"}},
        {"a minimum finer than the interval", 21.37, 24.9, 1, {"21.37", "22.07", "22.77", "23.47", "24.17", "24.87"}},
    };
    for (const auto &c : cases) {
        const double interval = SplineModel::valueAxisInterval(c.lo, c.hi);
        // The view includes one interval of padding on each side. The last argument is the minimum
        // the ticks start from, and it can raise the decimals: 21.37 needs two although the axis
        // asks for one.
        const AxisStep step = AxisStep::forView(interval, c.precision, c.hi - c.lo + 2 * interval, c.lo);
        QStringList labels;
        for (const double tick : step.ticksIn(c.lo, c.hi))
            labels.append(QString::number(tick, 'f', step.decimals));
        EXPECT_EQ(labels, c.labels) << c.what;
    }
    // Zoomed in past two intervals: round numbers from zero again.
    const AxisStep deep = AxisStep::forView(4.4, 0, 3, 10);
    // The view of 3 is narrower than two steps of 4.4, so the minimum of 10 is dropped as the
    // starting point and ticks fall on whole numbers.
    EXPECT_EQ(deep.origin, 0);
    EXPECT_EQ(deep.ticksIn(11, 14), (std::vector<double>{11, 12, 13, 14}));
}

TEST(AxisStepRule, TheAxisOwnStepWhileTwoFitElseARoundFinerOneWithItsDecimals)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *what;
        double own;
        int ownDecimals;
        double visible;
        // In these rows the replacement is the largest of 1, 2 or 5 times a power of ten that fits
        // the view three times. 16 takes 5, while 9 takes 2 because 5 fits fewer than twice, and
        // 0.0123 takes 0.002 because 0.005 fits only 2.46 times.
        AxisStep step;
    } cases[] = {
        {"two of its own fit", 10, 1, 20, {10, 1}},
        {"its own needs more decimals", 30.25, 0, 121, {30.25, 2}},
        {"the value axis' fifth, decimals to match", 0.2, 0, 1, {0.2, 1}},
        {"zoomed past two of its own", 25, 0, 40, {10, 0}},
        {"a hundredth of the whole", 50, 1, 7, {2, 1}},
        {"below one", 20, 0, 0.8, {0.2, 1}},
        {"far below one", 1, 1, 0.0123, {0.002, 3}},
        {"a step of five", 100, 0, 16, {5, 0}},
        {"no own step", 0, 1, 9, {2, 1}},
        {"an own step that is not a number", nan, 0, 9, {2, 0}},
        {"no view: its own step", 25, 0, nan, {25, 0}},
        {"an endless view: its own step", 0.5, 0, inf, {0.5, 1}},
    };
    for (const auto &c : cases) {
        // The origin is left out here, so ticks are counted from zero.
        const AxisStep got = AxisStep::forView(c.own, c.ownDecimals, c.visible);
        EXPECT_NEAR(got.step, c.step.step, 1e-12) << c.what;
        EXPECT_EQ(got.decimals, c.step.decimals) << c.what;
    }
    // A step that never ends in decimals cannot be written exactly; the count is therefore capped
    // at what keeps neighbouring ticks apart.
    EXPECT_EQ(AxisStep::decimalsFor(1.0 / 3, 0), 3) << "a third: enough to set its multiples apart";
    EXPECT_EQ(AxisStep::decimalsFor(0.1, 0), 1);
    EXPECT_EQ(AxisStep::decimalsFor(5, 1), 1) << "never fewer than the axis' own";
    EXPECT_EQ(AxisStep::decimalsFor(1e-5, 0), 5);

    // Wherever a view lies and however narrow, at least two multiples of the
    // step fall in it, and each is written as itself.
    for (double visible = 1e-4; visible < 1e5; visible *= 1.37)
        for (const double lower : {-visible * 3.3, 0.0, 0.1234567, 17.5, 987.654}) {
            const AxisStep got = AxisStep::forView(25, 1, visible);
            // The first and last whole multiples inside the view; counting them by index avoids
            // the error that adding the step over and over would build up.
            const double first = std::ceil(lower / got.step), last = std::floor((lower + visible) / got.step);
            EXPECT_GE(last - first + 1, 2) << "view " << visible << " from " << lower;
            for (double k = first; k <= last; ++k) {
                const double tick = k * got.step;
                // The label is read back as a number and must lie within a thousandth of a step of
                // its tick, so two ticks cannot share a label.
                EXPECT_NEAR(QString::number(tick, 'f', got.decimals).toDouble(), tick, 1e-3 * got.step)
                    << "view " << visible << " tick " << tick;
            }
        }
}

TEST(ColumnLabelsRule, EachLabelAtItsOwnColumnsValueEndOrLeftOut)
{
    // Labels must fit wholly within this plot of 200 by 100.
    const QRectF area(0, 0, 200, 100);
    const QSizeF label(30, 10);
    using C = ColumnLabels::Column;
    const struct {
        const char *what;
        // A column is its rectangle, the size of its label and whether it points up. The 10-wide
        // column at x 40 has its centre at 45, so a label 30 wide starts at 30. Inside a tall one
        // it sits 6 below the top, 20 + 6 = 26; above a short one it sits at 90 - 6 - 10 = 74.
        QList<C> columns;
        // An empty rectangle marks a label left out, which keeps the results in step with the
        // columns. In the last case the third label starts at 65, clear of the first, which ends
        // at 60; the dropped second one, reaching 75, no longer counts.
        QList<QRectF> placed;
    } cases[] = {
        {"tall, up: inside below the top", {C{{40, 20, 10, 80}, label, true}}, {{30, 26, 30, 10}}},
        {"short, up: just above the top", {C{{40, 90, 10, 10}, label, true}}, {{30, 74, 30, 10}}},
        {"tall, down: inside above the bottom", {C{{40, 0, 10, 70}, label, false}}, {{30, 54, 30, 10}}},
        {"short, down: just below the bottom", {C{{40, 0, 10, 5}, label, false}}, {{30, 11, 30, 10}}},
        {"past the top: at the plot's edge", {C{{40, -50, 10, 150}, label, true}}, {{30, 6, 30, 10}}},
        {"past the left edge: left out", {C{{5, 20, 10, 80}, label, true}}, {QRectF()}},
        {"no room above a short column at the top: left out", {C{{40, 2, 10, 4}, label, true}}, {QRectF()}},
        {"covering the label before it: left out, the next one shown",
         {C{{40, 20, 10, 80}, label, true}, C{{55, 20, 10, 80}, label, true}, C{{75, 20, 10, 80}, label, true}},
         {{30, 26, 30, 10}, QRectF(), {65, 26, 30, 10}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColumnLabels::place(c.columns, area, 6), c.placed) << c.what;
}

TEST_F(SplineLogicTest, VisibleRangeMovesTheMarkersMinima)
{
    dataLogging->addMarkAnnotations(CropData(1, 1, 1, 5, "°C", 0, 30));
    dataLogging->addMarkAnnotations(CropData(4, 4, 4, 6, "°C", 1, 30));
    // The axis name selects the field: the time axis sets minX, the value axis minY, and an
    // unknown name changes neither.
    SplineModel::onVisibleRangeChanged("timeAxis", 2.5);
    settle();
    SplineModel::onVisibleRangeChanged("primaryYAxis", 10);
    settle();
    SplineModel::onVisibleRangeChanged("otherAxis", 99);
    settle();
    // Both markers must follow, not just the first.
    for (const auto &m : dataLogging->markAnnotations()) {
        EXPECT_EQ(m.minX, 2.5);
        EXPECT_EQ(m.minY, 10);
    }
}

TEST_F(SplineLogicTest, AnnotationSides)
{
    series();
    rate("00", 0);
    // Starting at 0, each row's value equals its sample number, which keeps the positions easy to
    // follow.
    SplineModel model(rows(101, 0), 100, 100, 0);
    // Markers: the upper fifth goes below; near the top with room below too.
    EXPECT_TRUE(model.defaultMarkIsTop(50));
    // 85 lies above 80, where the upper fifth of 0 to 100 begins.
    EXPECT_FALSE(model.defaultMarkIsTop(85));
    // Above by default, but 70 + 12 % of the range passes hi and there is room below.
    EXPECT_FALSE(SplineModel({}, 100, 100, -200).defaultMarkIsTop(70));
    // Notes: 40 % above / 10 % below without a picture, 55 % / 20 % with one.
    NoteData note;
    note.isLocationTop = true;
    // 61 + 40 is more than 100, so the bubble turns below; 60 + 40 just fits. With a picture 55 is
    // needed, and 46 + 55 = 101 is too much.
    EXPECT_FALSE(model.defaultNoteIsTop(note, 61));
    EXPECT_TRUE(model.defaultNoteIsTop(note, 60));
    note.imgData = QByteArray("x");
    EXPECT_FALSE(model.defaultNoteIsTop(note, 46));
    // Starting below instead, the note needs 10 free under it: at 9 it turns above, at 10 it
    // stays.
    note.isLocationTop = false;
    note.imgData.reset();
    EXPECT_TRUE(model.defaultNoteIsTop(note, 9));
    EXPECT_FALSE(model.defaultNoteIsTop(note, 10));

    // A marker near an enabled note takes the opposite side; of two, the nearer decides.
    NoteData a;
    a.id = 1;
    a.lineId = 30;
    a.sampleNumber = 50;
    a.y = 50;
    a.isEnabled = true;
    a.isLocationTop = true;
    NoteData b = a;
    b.id = 2;
    b.sampleNumber = 52;
    b.isLocationTop = false;
    b.y = 45;
    // b goes in before a, so the list order would favour b; the marker has to go by the nearer
    // note all the same.
    dataLogging->AddNoteAnnotations(b);
    dataLogging->AddNoteAnnotations(a);
    // At 51 and 49 this marker is one sample from each note, so height decides: it is 1 away from
    // a and 4 from b.
    dataLogging->addMarkAnnotations(CropData(51, 51, 51, 49, "°C", 0, 30));
    dataLogging->addMarkAnnotations(CropData(90, 90, 90, 20, "°C", 1, 30));
    auto sides = model.resolveAnnotationSides();
    // Sides are keyed by kind and id, and true means above.
    EXPECT_TRUE(sides.value("note-1"));
    EXPECT_FALSE(sides.value("note-2"));
    EXPECT_FALSE(sides.value("mark-0")); // a (score 0.25 + 1/12) beats b (0.25 + 4/12)
    EXPECT_TRUE(sides.value("mark-1"));  // no note near

    // Equal scores: the earlier note in the list decides.
    SplineModel::Layout mark{"m", 51, 50, true};
    // x and y stand one sample to either side of the mark at its own height, so neither is nearer;
    // the answer is the flag of x.
    const QList<SplineModel::Layout> tie = {{"x", 50, 50, false}, {"y", 52, 50, true}};
    EXPECT_EQ(model.nearbyNoteSide(mark, tie, {}), false);

    // A hidden line-active series: no marker sides at all.
    dataLogging->setVisibleLoggingDataById(30);
    sides = model.resolveAnnotationSides();
    EXPECT_FALSE(sides.contains("mark-0"));
}

TEST_F(SplineLogicTest, MarkerDragAndPixelList)
{
    series();
    rate("00", 0);
    SplineModel model(rows(11), 100, 100, 0);
    LinearHandle handle(100, 0, 100);
    // 66 is the plot's left offset, added to each pixel x: sample 3 of 100 lies at 30 within a
    // plot 1000 wide and so at 96.
    const auto pixels = model.pixelList(handle, 66);
    ASSERT_EQ(pixels.size(), 11);
    EXPECT_EQ(pixels[3].pixelX, 96);
    EXPECT_EQ(pixels[3].y, 53);
    EXPECT_EQ(SplineModel::dragChoice(pixels, 0), 0);      // left of the first point
    EXPECT_EQ(SplineModel::dragChoice(pixels, 5000), 10);  // right of the last
    // Sample 3 is at 96 and sample 4 at 106, so a pointer at 105 still picks 3, even though 4 is
    // closer.
    EXPECT_EQ(SplineModel::dragChoice(pixels, 105), 3);    // the last at or left of the pointer
    EXPECT_EQ(SplineModel::dragChoice(pixels, 96), 3);
    // -1 means there is no point to choose; callers have to check for it before using the result
    // as an index.
    EXPECT_EQ(SplineModel::dragChoice({}, 10), -1);

    dataLogging->addMarkAnnotations(CropData(1, 1, 1, 51, "°C", 0, 30));
    // Sample 10 sits at pixel 166, so a pointer at 200 is past the end and takes the last point,
    // whose value is 50 + 10 = 60.
    SplineModel::dragMarkerTo(dataLogging->markAnnotations().first(), pixels, 200);
    settle();
    const auto moved = dataLogging->markAnnotations().first();
    EXPECT_EQ(moved.sampleNumber, 10);
    EXPECT_EQ(moved.y, 60);
    EXPECT_EQ(moved.mapperX, 10);
}

TEST_F(SplineLogicTest, PredictedAndNearestPoints)
{
    series();
    rate("00", 0);
    SplineModel model(rows(11), 100, 100, 0);
    LinearHandle handle(100, 0, 100);
    // Left of the plot: x 0; above hi: the value hi.
    auto row = model.predictedPoint(QPointF(20, -40), handle, 66);
    EXPECT_EQ(row.sampleNumber, 0);
    EXPECT_EQ(row.data.first().value, 100);
    // 505 pixels into the plot is x 50.5, and pixel row 250 is the middle of 0 to 100. The 66
    // added here is the offset that is taken off again.
    row = model.predictedPoint(QPointF(66 + 505, 250), handle, 66);
    EXPECT_EQ(row.sampleNumber, 51); // 50.5 rounds away from zero
    EXPECT_DOUBLE_EQ(*row.data.first().value, 50);

    // A tie takes the earlier point.
    auto point = model.nearestPoint(2.5);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->sampleNumber, 2);
    // Samples 2 and 3 are both half a step from 2.5; the earlier one has the value 50 + 2 = 52.
    EXPECT_EQ(point->y, 52);
    // NaN compares as neither nearer nor farther than anything, and the first point is the answer
    // then, not none.
    EXPECT_EQ(model.nearestPoint(qQNaN())->sampleNumber, 0);
}

TEST_F(SplineLogicTest, PointTapMakesMarkersAndNotes)
{
    series();
    // A copy of the active series, number 30, whose id must end up as relatedId in the markers.
    const LoggingData line = dataLogging->getActiveLoggingData();
    dataLogging->setMarkActive(true);
    SplineModel::onSeriesPointTap({1, 1, 51}, line);
    SplineModel::onSeriesPointTap({1, 1, 51}, line); // same x as the first: refused by the store
    SplineModel::onSeriesPointTap({4, 4, 54}, line);
    SplineModel::onSeriesPointTap({6, 6, 56}, line); // a third: nothing
    // Four taps leave two markers: the repeated x is refused, and once there are two a further tap
    // does nothing.
    ASSERT_EQ(dataLogging->markAnnotations().size(), 2);
    EXPECT_EQ(dataLogging->markAnnotations()[1].id, 1);
    EXPECT_EQ(dataLogging->markAnnotations()[1].relatedId, 30);
    EXPECT_FALSE(dataLogging->showLineNoteModal().isShow);

    dataLogging->setNoteActive(true);
    // Room for 40 % of the range is needed above: 70 + 40 is over 100, while the 60 tapped next
    // just fits.
    SplineModel::onSeriesPointTap({8, 8, 70}, line); // upper 40 %: below
    SplineModel::onSeriesPointTap({8, 8, 70}, line); // the same again: once
    SplineModel::onSeriesPointTap({2, 2, 60}, line);
    const auto &notes = dataLogging->noteAnnotations();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_FALSE(notes[0].isLocationTop);
    EXPECT_TRUE(notes[1].isLocationTop);
    // A new note stays disabled at first while the dialog is shown for it; the dialog's id follows
    // the note made last.
    EXPECT_FALSE(notes[0].isEnabled);
    EXPECT_TRUE(dataLogging->showLineNoteModal().isShow);
    EXPECT_EQ(dataLogging->showLineNoteModal().id, notes[1].id);

    // Taps count only on the active series; the same tap with isActive off must leave the notes as
    // they were.
    LoggingData inactive = line;
    inactive.isActive = false;
    SplineModel::onSeriesPointTap({9, 9, 10}, inactive);
    EXPECT_EQ(dataLogging->noteAnnotations().size(), 2);
}

TEST_F(SplineLogicTest, CurvesThroughThePointsWithoutOvershootAndWithGaps)
{
    QVector<double> keys, values;
    // The fourth argument is the number of pieces each stretch is cut into. The data holds a flat
    // part at 0, a jump to 10 and a flat part at 10, where an ordinary smooth curve would swing
    // past both levels.
    SplineInterpolation::monotone({0, 1, 2, 3, 4, 5}, {0, 0, 10, 10, qQNaN(), 3}, 8, keys, values);
    ASSERT_EQ(keys.size(), values.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] <= 3) {
            EXPECT_GE(values[i], 0) << keys[i];
            EXPECT_LE(values[i], 10) << keys[i];
        }
        if (keys[i] == 2) {
            EXPECT_EQ(values[i], 10);
        }
    }
    // NaN is unequal even to itself, so isnan is what finds the gap in the output.
    EXPECT_TRUE(values.contains(qQNaN()) || std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); }));
    // The point after the gap has no neighbour to join to, but it still has to be in the output.
    EXPECT_EQ(keys.last(), 5);
    EXPECT_EQ(values.last(), 3);

    // Three points on a line: the natural curve is that line.
    SplineInterpolation::natural({0, 2, 4}, {1, 2, 3}, 4, keys, values);
    // Two stretches of 4 pieces each, plus the starting point.
    ASSERT_EQ(keys.size(), 9);
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_NEAR(values[i], 1 + keys[i] / 2, 1e-9);
}

TEST_F(SplineLogicTest, PixelColumnsKeepEachColumnsExtremesInOrderAndTheGaps)
{
    // Each column is 10 wide; the first one takes x from 0 up to, but not including, 10.
    PixelColumns columns(10);
    const double values[] = {5, 9, 1, 4, 7, 3};
    for (int i = 0; i < 6; ++i)
        columns.add(i, values[i]); // one column: 0..9
    // Of six points just the highest and the lowest remain, in the order they came: 9 at x 1
    // before 1 at x 2. Sorting them by value would draw the stroke the wrong way round.
    EXPECT_EQ(columns.points(), (QList<QPointF>{{1, 9}, {2, 1}}));
    columns.add(12, 6);
    columns.add(13, qQNaN()); // a gap closes the column
    columns.add(25, 2);
    const auto all = columns.points();
    // Two points from the first column, one each from 12 and 25, and the NaN that separates them.
    // A column with a single point gives it once, not twice.
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[2], QPointF(12, 6));
    EXPECT_TRUE(std::isnan(all[3].y()));
    EXPECT_EQ(all[4], QPointF(25, 2));
    // Appending inside the open column changes only that column.
    const qsizetype closed = columns.closedCount();
    // 27 falls in the column from 20 to 30 that 25 opened, so the closed part can be reused as it
    // is while a recording grows.
    columns.add(27, 8);
    EXPECT_EQ(columns.closedCount(), closed);
    EXPECT_EQ(columns.openColumn(), (QList<QPointF>{{25, 2}, {27, 8}}));

    const QList<QPointF> scatter = {{0.1, 0.1}, {0.2, 0.3}, {0.4, 1.5}, {1.2, 0.2}};
    // The first point in each pixel stays: 0.2, 0.3 shares a pixel with 0.1, 0.1 and goes, while
    // 0.4, 1.5 is one pixel further along in y.
    EXPECT_EQ(onePointPerPixel(scatter, 1, 1), (QList<QPointF>{{0.1, 0.1}, {0.4, 1.5}, {1.2, 0.2}}));
}

TEST_F(SplineLogicTest, PixelPyramidLevelsAreTheReductionsAtTheirWidths)
{
    // Repeated values (ties), gaps and a few unordered-looking jumps; checked
    // after every length, so that the open columns are checked too.
    QList<QPointF> line;
    for (int i = 0; i < 3000; ++i) {
        // The remainder takes few distinct values, so equal highs and lows are common, and every
        // 97th point is a gap.
        const double v = (i % 97 == 0) ? qQNaN() : double((i * 7919) % 23) - (i % 5 == 0 ? 0.5 : 0);
        line.append(QPointF(i * 0.37 - 100, v));
    }
    // Widths start at 0.25 and double: level 1 is 0.5, and level 6, the last of seven, is 16.
    PixelPyramid pyramid(0.25, 7);
    for (qsizetype n = 0; n < line.size(); ++n) {
        pyramid.add(line[n].x(), line[n].y());
        // Each comparison rebuilds every level from the start, so only some lengths are checked,
        // and always the final one.
        if (n % 211 != 0 && n != line.size() - 1)
            continue;
        for (int level = 0; level < pyramid.levels(); ++level) {
            // The plain reduction at the same width is the yardstick: whichever way a level is
            // filled, its points must be the very same.
            PixelColumns direct(pyramid.width(level));
            for (qsizetype i = 0; i <= n; ++i)
                direct.add(line[i].x(), line[i].y());
            const QList<QPointF> expected = direct.points(), got = pyramid.columns(level).points();
            ASSERT_EQ(got.size(), expected.size()) << "level " << level << " after " << n;
            for (qsizetype i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].x(), expected[i].x()) << "level " << level << " point " << i;
                // The y values of a gap cannot be compared for equality, so only its x is checked.
                if (!std::isnan(expected[i].y())) {
                    ASSERT_EQ(got[i].y(), expected[i].y()) << "level " << level << " point " << i;
                }
            }
        }
    }
    EXPECT_EQ(pyramid.added(), line.size());
    // The widest level no wider than asked and more than half as wide.
    EXPECT_EQ(pyramid.levelFor(0.25), 0);
    // For 0.7, level 1 at 0.5 is the widest that fits. For 100, even 16 is less than half as wide,
    // and for 0.1 the finest is too wide; both give -1.
    EXPECT_EQ(pyramid.levelFor(0.7), 1);
    EXPECT_EQ(pyramid.levelFor(16), 6);
    EXPECT_EQ(pyramid.levelFor(100), -1);
    EXPECT_EQ(pyramid.levelFor(0.1), -1);
}

TEST_F(SplineLogicTest, StrokeOutlineCoversWhatTheStrokedSegmentsCover)
{
    // The outlines (in narrow slabs) as one region.
    auto region = [](const QVector<QPointF> &line, double halfWidth, double left = -100, double right = 100) {
        QPainterPath path;
        // The pieces overlap; with the odd-even rule the overlaps would count as holes.
        path.setFillRule(Qt::WindingFill);
        for (const QPolygonF &outline : strokeOutline(line, halfWidth, left, right))
            path.addPolygon(outline);
        return path;
    };

    // A flat segment: the pen's rectangle with round ends.
    const QPainterPath flat = region({{0, 10}, {10, 10}}, 3);
    // The pen reaches 3 past each end and to each side: 10 + 6 wide and 6 high.
    EXPECT_EQ(flat.boundingRect(), QRectF(-3, 7, 16, 6));
    EXPECT_TRUE(flat.contains(QPointF(-2, 10)));
    // 2.5 left of the end and 2 above it is about 3.2 away, just outside the radius of 3, though
    // still inside the bounding rectangle.
    EXPECT_FALSE(flat.contains(QPointF(-2.5, 8))); // outside the round end

    // A pixel column's low-to-high stroke between two neighbours: the column
    // is covered from its top to its bottom, widened by the pen, and the
    // outline holds every point the pen covers and none far from the line.
    const QPainterPath band = region({{0, 50}, {5, 20}, {5.5, 80}, {11, 50}}, 3);
    // The highest point is at 20 and the lowest at 80, each widened by the half width of 3.
    EXPECT_NEAR(band.boundingRect().top(), 17, 0.01);
    EXPECT_NEAR(band.boundingRect().bottom(), 83, 0.01);
    for (const QPointF &p : {QPointF(5, 18), QPointF(5.2, 50), QPointF(5.5, 82), QPointF(2, 35), QPointF(8, 62)})
        EXPECT_TRUE(band.contains(p)) << p.x() << "," << p.y();
    for (const QPointF &p : {QPointF(2, 60), QPointF(9, 30), QPointF(5.2, 16)})
        EXPECT_FALSE(band.contains(p)) << p.x() << "," << p.y();

    // A nearly upright straight run of points stays within the pen's reach.
    QVector<QPointF> steep;
    for (int i = 0; i <= 10; ++i)
        steep.append({i * 0.01, 300 - i * 20.0});
    // Eleven points climb 200 within a tenth of a pixel in x; a join that ran on to a sharp tip
    // would reach far beyond 97 to 303.
    const QRectF reach = region(steep, 3).boundingRect();
    EXPECT_GE(reach.top(), 100 - 3 - 0.01);
    EXPECT_LE(reach.bottom(), 300 + 3 + 0.01);

    // A gap breaks the line; a point alone draws nothing; only the asked span is outlined.
    const QPainterPath gap = region({{0, 0}, {4, 0}, {5, qQNaN()}, {8, 0}, {12, 0}, {13, qQNaN()}, {15, 5}}, 1);
    EXPECT_TRUE(gap.contains(QPointF(2, 0)));
    EXPECT_TRUE(gap.contains(QPointF(10, 0)));
    EXPECT_FALSE(gap.contains(QPointF(6, 0)));
    EXPECT_FALSE(gap.contains(QPointF(15, 5)));
    // The line goes on past both sides of the asked span, so the cut edges are straight, without a
    // round end sticking out to -2 or 52.
    const QRectF cut = region({{-1000, 0}, {1000, 0}}, 2, 0, 50).boundingRect();
    EXPECT_NEAR(cut.left(), 0, 1e-9);
    EXPECT_NEAR(cut.right(), 50, 1e-9);
    EXPECT_NEAR(cut.height(), 4, 1e-9);
    // A pen without width has no outline, so the result is empty instead of a list of flat
    // polygons.
    EXPECT_TRUE(strokeOutline({{0, 0}, {10, 0}}, 0, 0, 10).isEmpty());

    // Filled piece by piece, the pieces leave no pale seam across the line,
    // wherever the pixels fall, nor does a gentle bend through points closer
    // than the pixels.
    for (const double shift : {0.0, 0.25, 0.5, 0.8}) {
        QVector<QPointF> curve;
        for (int i = 0; i <= 800; ++i)
            curve.append({shift + i * 0.37, 40 - 30 * std::sin(i * 0.37 / 100)});
        QImage image(300, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        // Antialiasing is what would show a seam: two pieces that each cover half a pixel, painted
        // one after the other, make it only three quarters dark.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const QPolygonF &outline : strokeOutline(curve, 3, 0, 300))
            p.drawPolygon(outline);
        p.end();
        for (int x = 5; x < 290; ++x) {
            // The pixel row the curve runs through at the middle of column x, with the shift taken
            // off again. The pen reaches 3 to each side, so this pixel lies fully inside and must
            // be pure black; the columns near both ends are left out.
            const int y = int(std::floor(40 - 30 * std::sin((x + 0.5 - shift) / 100)));
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << shift << " at " << x;
        }
    }
}

TEST_F(SplineLogicTest, FilledOutlineIsTheOutlinesPicture)
{
    // A line reduced to each pixel column's lowest and highest point, rising
    // and falling steeply, with a gap; scaled and shifted on its way to the
    // pixels as a painter with antialiasing does. Filled straight into the
    // image, every pixel takes the share the outlines (filled as one shape)
    // cover, wherever the pixels fall.
    QVector<QPointF> line;
    for (int i = 0; i < 300; ++i) {
        if (i == 200)
            line.append({i * 0.5, qQNaN()});
        // The NaN goes in once at 200, and the columns up to 205 are skipped, which leaves a
        // visible gap.
        if (i >= 200 && i < 206)
            continue;
        const double middle = 120 + 100 * std::sin(i / 9.0), spread = 4 + (i * 7919 % 13);
        const bool rising = i * 31 % 7 < 3;
        // Each column has two points at the same x, 8 to 32 apart, joined by an upright stroke;
        // rising decides which end the line enters by.
        line.append({i * 0.5, middle + (rising ? spread : -spread)});
        line.append({i * 0.5, middle + (rising ? -spread : spread)});
    }
    const QColor color(200, 60, 140);
    // The first is a shift of half a pixel; the second stretches x and y differently, so the round
    // pen becomes an ellipse in pixels.
    for (const QTransform &toPixels : {QTransform::fromTranslate(0.5, 0.5), QTransform(2, 0, 0, 1.5, 0.75, -3)}) {
        const double half = 1.5;
        QImage expected(320, 360, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(toPixels);
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            // The line runs from 0 to 149.5 but only 10 to 140 is asked for, so both cut edges are
            // compared as well.
            for (const QPolygonF &outline : strokeOutline(line, half, 10, 140))
                path.addPolygon(outline);
            // As one shape: where pieces overlap, a fill of each would paint the edges' pixels twice.
            p.fillPath(path.simplified(), color);
        }
        QImage filled(expected.size(), expected.format());
        filled.fill(Qt::transparent);
        // The rectangle limits the writing to pixel rows 20 to 319, leaving rows above and below
        // in the image that must stay untouched.
        fillStrokeOutline(filled, QRect(0, 20, 320, 300), line, half, 10, 140, toPixels, color);
        int inside = 0;
        for (int y = 0; y < filled.height(); ++y)
            for (int x = 0; x < filled.width(); ++x) {
                // Outside those rows the wanted value is fully transparent, even where the
                // expected picture has the line.
                const QRgb want = y >= 20 && y < 320 ? expected.pixel(x, y) : 0, got = filled.pixel(x, y);
                // The four channels are compared one by one, alpha included, and may differ by 4
                // of 255 because the two ways of filling round the edge coverage differently.
                for (const int shift : {0, 8, 16, 24})
                    ASSERT_LE(std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff)), 4)
                        << x << "," << y << " scaled " << toPixels.m11();
                inside += got == color.rgba();
            }
        // Two empty pictures would agree as well, so a good number of pixels must carry the full
        // colour.
        EXPECT_GT(inside, 5000);
    }
}

} // namespace
} // namespace brenlow::test
