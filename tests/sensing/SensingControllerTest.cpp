// The sensing controller and its poll, in virtual time against the application
// core with a recording link.

#include "sensing/SensingController.h"

#include "device/replies/Talvane.h"
#include "support/ModeFixture.h"


using namespace brenlow;
using namespace brenlow::test;

namespace {

// Complete request frames as the link records them, check byte included: 0x47 + 0x14 + 0xaa is
// 0x105, and fb brings it to 0x200.
constexpr auto kIds = "4714aafb";
constexpr auto kStatus = "47141095";
constexpr auto kValues = "47145550";

// Gives each test the registry's controller after initData, on top of the base fixture's device,
// virtual clock and record of written frames. Tests move time by hand, so each request can be
// placed to the millisecond.
class SensingControllerTest : public ModeFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the controller is fetched from the registry
        // afterwards.
        ModeFixture::SetUp();
        sensing = &Registry::get<SensingController>();
        sensing->initData();
    }
    void TearDown() override
    {
        // The poll is stopped before the base fixture is taken down, so no tick is left pending on
        // it.
        sensing->stopTimer();
        ModeFixture::TearDown();
    }

    // A sensor entry with a current value.
    static SensorData reading(qint64 id, double value)
    {
        // Only the id and value are set; the other fields stay absent.
        SensorData s;
        s.ID = id;
        s.value = value;
        return s;
    }

    SensingController *sensing = nullptr;
};

// With a period of 1 s, the list request goes out at 1000 ms, the status at 1100 and the values at
// 1101. Once the list is filled, the tick at 2000 asks for values alone.
TEST_F(SensingControllerTest, TickAsksForTheSensorListAndStatusFirstWhileTheListIsEmpty)
{
    ASSERT_TRUE(device->sensorsId().isEmpty());
    sensing->startTimer(1);
    scheduler->advance(999);
    EXPECT_TRUE(takeWritten().isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(takeWritten(), QStringList{kIds});
    scheduler->advance(99);
    EXPECT_TRUE(takeWritten().isEmpty());
    scheduler->advance(1);
    EXPECT_EQ(takeWritten(), QStringList{kStatus});
    scheduler->advance(1);
    EXPECT_EQ(takeWritten(), QStringList{kValues}) << "in its turn, once the status is answered";

    device->setSensorsId({54, 21});
    // 1101 + 899 is 2000, the second tick.
    scheduler->advance(899);
    EXPECT_EQ(takeWritten(), QStringList{kValues});
    EXPECT_TRUE(sensing->isPolling());
}

TEST_F(SensingControllerTest, TickWithoutDeviceCancelsThePollAndSendsNothing)
{
    // Empty texts stand for no device. The poll ends at its first tick, not when it is started.
    device->setDevice(QString(), QString(), QString());
    sensing->startTimer(1);
    scheduler->advance(1000);
    EXPECT_FALSE(sensing->isPolling());
    scheduler->advance(10000);
    EXPECT_TRUE(takeWritten().isEmpty());
}

TEST_F(SensingControllerTest, RunningBarChartGathersTheHeldValueOfItsSensorOnEachTick)
{
    device->setSensorsId({54, 84});
    device->replaceSensorsData({reading(54, 300), reading(84, 12.5)});
    // Setting the speed starts the poll by itself, here with a tick every 2 s. No new reading
    // arrives between ticks, so the held 12.5 is added again.
    sensing->setBarChartSpeed(2);
    scheduler->advance(2000);
    EXPECT_EQ(sensing->data().barChart.values, QList<double>{12.5});
    scheduler->advance(2000);
    EXPECT_EQ(sensing->data().barChart.values, (QList<double>{12.5, 12.5}));

    // A bar chart sensor the device lacks adds nothing.
    sensing->setBarChartSelectedSensor(21);
    sensing->setBarChartSpeed(1);
    scheduler->advance(3000);
    EXPECT_TRUE(sensing->data().barChart.values.isEmpty());
}

TEST_F(SensingControllerTest, BarValuesKeepTheLastThirteenOfTheChartsSensorOnly)
{
    // The fourteenth value pushes out the first, leaving 2 to 14.
    for (int i = 1; i <= 14; ++i)
        sensing->AddBarChartValues(reading(84, i));
    const auto &values = sensing->data().barChart.values;
    ASSERT_EQ(values.size(), 13);
    EXPECT_EQ(values.first(), 2);
    EXPECT_EQ(values.last(), 14);

    // A reading of another sensor, or one without a value, is ignored and takes no place among the
    // thirteen.
    sensing->AddBarChartValues(reading(54, 99));
    SensorData noValue;
    noValue.ID = 84;
    sensing->AddBarChartValues(noValue);
    EXPECT_EQ(sensing->data().barChart.values.last(), 14);
}

TEST_F(SensingControllerTest, BarChartBoundsStayWithinTheSensorsHardwareRange)
{
    int changed = 0;
    QObject::connect(sensing, &SensingController::dataChanged, [&] { ++changed; });
    // A lower end that is not below the upper one is refused outright, without a signal. One that
    // is merely outside the sensor's range is moved to the limit, as -50 becomes 0 below.
    sensing->setBarChartMin(500); // not below the upper end 450
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(sensing->data().barChart.min, 0);

    sensing->setBarChartMin(-50);
    EXPECT_EQ(sensing->data().barChart.min, 0);
    sensing->setBarChartMax(1000);
    EXPECT_EQ(sensing->data().barChart.max, 450);

    // The limit follows the distance setting: the same 1000 is now cut to 166 instead of 450.
    landing->setDistanceIsCm(false);
    sensing->setBarChartMax(1000);
    EXPECT_EQ(sensing->data().barChart.max, 166);
}

TEST_F(SensingControllerTest, SetAllRangesSetsGaugesAndPictographOfTheSensorAndLimitsTheBarChart)
{
    sensing->setAllRanges(54, 0, 10000);
    // This reference shows the controller's live data, so the later checks through it see the
    // second call as well.
    const SensingData &d = sensing->data();
    EXPECT_EQ(d.gauges[0], (GaugeDisplay{54, "RadialGauge", 0, 10000}));
    EXPECT_EQ(d.pictographRanges[2], (PictographRange{54, 0, 10000}));
    EXPECT_EQ(d.barChart.min, 0);
    // The chart stays within its own sensor's limit of 450 and does not take the 10000 given for
    // sensor 54.
    EXPECT_EQ(d.barChart.max, 450);

    // A sensor without a pictograph entry still sets its gauges.
    const auto pictographs = d.pictographRanges;
    sensing->setSelectedSensor(13, 1);
    sensing->setAllRanges(13, 20, 40);
    EXPECT_EQ(d.gauges[1], (GaugeDisplay{13, "RadialGauge", 20, 40}));
    EXPECT_EQ(d.pictographRanges, pictographs);
}

TEST_F(SensingControllerTest, ItemsOrderIsFilledOnceFromThePlaceholderSensors)
{
    device->setDevice(QString(), QString(), QString());
    // Without a device, this fills in twelve placeholder sensors, and the order is built from
    // their positions.
    SensingView::setDefault();
    ASSERT_EQ(device->sensorsData().size(), 12);
    sensing->initItemsOrder();
    EXPECT_EQ(sensing->itemsOrder(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{0, 6, 9}));

    sensing->removeItemsShowOrder(6);
    device->setSensorsId({54});
    // A second call must not rebuild the order, although the device now has one sensor. Otherwise
    // the user's removal of item 6 would be undone.
    sensing->initItemsOrder();
    EXPECT_EQ(sensing->itemsOrder().size(), 12);
    EXPECT_EQ(sensing->itemsShowOrder(), (QList<int>{0, 9}));
}

TEST_F(SensingControllerTest, StoppedBarChartStopsThePollAndANewSensorEmptiesTheValues)
{
    sensing->startTimer(1);
    // A speed of -1 stops the poll even though startTimer, not the chart, started it.
    sensing->setBarChartSpeed(-1);
    EXPECT_FALSE(sensing->isPolling());
    scheduler->advance(5000);
    EXPECT_TRUE(takeWritten().isEmpty());

    sensing->AddBarChartValues(reading(84, 3));
    // Choosing a sensor replaces the range and colour along with the id, and drops the old values,
    // which belong to another quantity.
    sensing->setBarChartSelectedSensor(21);
    const BarChartDisplay &bar = sensing->data().barChart;
    EXPECT_TRUE(bar.values.isEmpty());
    EXPECT_EQ(bar.id, 21);
    EXPECT_EQ(bar.min, 20);
    EXPECT_EQ(bar.max, 100);
    EXPECT_EQ(bar.color, "#D679B3");
}

} // namespace
