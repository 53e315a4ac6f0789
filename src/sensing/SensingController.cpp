/*
 * Holds the state the live-sensing pages draw from and runs the poll that asks the device for
 * sensor values. The data setters compare with a copy taken beforehand and emit dataChanged
 * through emitIfChanged when something differs. setBarChartSpeed stores the period and restarts or
 * stops the single timer; a tick writes the requests and, while the bar chart runs, adds the held
 * reading as a bar. The row order is kept apart from this data: initItemsOrder fills it, and
 * followSensors rebuilds it until an edit clears m_defaultRows.
 */
#include "SensingController.h"

#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/SenderParser.h"
#include "device/DeviceSensorTables.h"
#include "protocol/SensorTables.h"
#include "device/replies/Talvane.h"

#include <QPointer>

#include <algorithm>

namespace brenlow {

SensingController::SensingController(QObject *parent) : QObject(parent) {}

SensingController::~SensingController() { stopTimer(); }

SensingController &SensingController::to() { return Registry::get<SensingController>(); }

void SensingController::initData()
{
    sensingDataInitialized = true;
    SensingData d;
    auto gauge = [](qint64 id, const char *type, qint64 rangeOf) {
        return GaugeDisplay{id, QString::fromLatin1(type), Helpers::getDefaultSoftwareMinBySensorId(rangeOf),
                            Helpers::getDefaultSoftwareMaxBySensorId(rangeOf)};
    };
    // Gauge 84 starts with the default range of id 25, as the bar chart below does for the same
    // sensor, so both open on one scale.
    d.gauges = {gauge(54, "RadialGauge", 54), gauge(21, "RadialGauge", 21), gauge(30, "CircleColorGauge", 30),
                gauge(84, "LinearGauge", 25)};
    // The speed of -1 marks the chart as stopped: it collects no bars until setBarChartSpeed gives
    // it a period.
    d.barChart = BarChartDisplay{84, Helpers::getColorById(84), -1, Helpers::getDefaultSoftwareMinBySensorId(25),
                                 Helpers::getDefaultSoftwareMaxBySensorId(25), {}};
    d.pictographRanges = defaultPictographRanges();
    m_data = d;
    emit dataChanged();
}

QList<PictographRange> SensingController::defaultPictographRanges()
{
    // An entry is id, min, max: {30, -10, 50} runs sensor 30 from -10 to 50. The ids also decide
    // the fallback rows of defaultShowOrder, so an entry added here can add a default row too.
    return {{51, 0, 50},   {30, -10, 50}, {54, 0, 1000}, {20, 0, 1000}, {24, 0, 200}, {33, 70, 100},
            {21, 20, 100}, {27, 0, 5},   {64, 0, 5},    {83, 0, 5},    {82, 0, 5},   {84, 0, 450}};
}

void SensingController::startTimer(int seconds)
{
    // Zero or a negative period starts nothing and leaves a running timer as it is; changed is
    // emitted either way.
    if (seconds > 0) {
        // One poll at a time: a timer replaced without being cancelled would
        // poll on with nothing left to stop it.
        stopTimer();
        // The scheduler keeps the callback, so it holds a guarded pointer instead of a bare this.
        QPointer<SensingController> self(this);
        m_timer = Registry::get<Scheduler>().every(seconds * 1000, [self] {
            if (self)
                self->tick();
        });
    }
    emit changed();
}

void SensingController::stopTimer()
{
    if (m_timer == Scheduler::kNoTimer)
        return;
    // find, not get: the destructor comes through here too, and a scheduler that is already gone
    // must not be asked for then.
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
}

QCoro::Task<> SensingController::tick()
{
    // This coroutine can be suspended while the controller is destroyed, so self has to be checked
    // after the wait before a member is touched.
    QPointer<SensingController> self(this);
    DeviceController &device = DeviceController::to();
    // Without a device the poll cancels its own timer; it takes a new startTimer to go on once a
    // device is there.
    if (device.deviceId().isEmpty()) {
        stopTimer();
        co_return;
    }
    if (device.sensorsId().isEmpty()) {
        Helpers::writeValue(Command::frame(Command::GET_ALL_SENSORS_ID));
        co_await Registry::get<Scheduler>().delay(100);
        if (!self)
            co_return;
        Helpers::writeValue(Command::frame(Command::GET_STATUS));
    }
    Helpers::writeValue(Command::frame(Command::GET_ALL_SENSORS_VALUES));
    // The bar comes from the reading held at this moment; nothing here waits for the reply to the
    // request just written. A speed of -1 keeps readings out of a stopped chart.
    if (!device.sensorsData().isEmpty() && m_data.barChart.speed >= 0) {
        const int index = Helpers::getSensorIndex(m_data.barChart.id);
        if (index >= 0)
            AddBarChartValues(device.sensorsData()[index]);
    }
}

void SensingController::AddBarChartValues(const SensorData &sensor)
{
    // A reading of another sensor, or one without a value, adds no bar and leaves no gap.
    if (sensor.ID != m_data.barChart.id || !sensor.value)
        return;
    auto &values = m_data.barChart.values;
    // With 13 bars held, the oldest goes before the new one is appended, so the count stays at 13.
    if (values.size() >= kMaxBarValues)
        values.removeFirst();
    values.append(*sensor.value);
    // Sent without comparing: one more equal reading after 13 equal ones leaves the same list, but
    // observers still hear of it.
    emit dataChanged();
}

void SensingController::setAllRanges(qint64 id, double min, double max)
{
    // The four calls compare and emit separately, so one range change can raise dataChanged
    // several times.
    setBarChartMin(min);
    setBarChartMax(max);
    setPictographRange(id, min, max);
    setGaugeMinMax(id, min, max);
}

void SensingController::setGaugeMinMax(qint64 id, double min, double max)
{
    const SensingData before = m_data;
    // The loop runs on after a match because setSelectedSensor can put one sensor in several
    // slots, and they should share its range.
    for (auto &gauge : m_data.gauges) {
        if (gauge.id == id) {
            gauge.min = min;
            gauge.max = max;
        }
    }
    emitIfChanged(before);
}

void SensingController::setPictographRange(qint64 id, double min, double max)
{
    const SensingData before = m_data;
    for (auto &range : m_data.pictographRanges) {
        if (range.id == id) {
            range.min = min;
            range.max = max;
            // The default list has one entry per id, so the first match is enough. An id without
            // an entry changes nothing.
            break;
        }
    }
    emitIfChanged(before);
}

void SensingController::setBarChartMin(double min)
{
    const SensingData before = m_data;
    auto &bar = m_data.barChart;
    // A minimum that reaches the maximum is refused and the old one stays: with a maximum of 50,
    // 49 passes and 50 does not. One below the sensor's hardware limit is raised to that limit.
    if (min >= bar.max)
        return;
    bar.min = std::max(min, Helpers::getDefaultHardwareMinBySensorId(bar.id));
    emitIfChanged(before);
}

void SensingController::setBarChartMax(double max)
{
    const SensingData before = m_data;
    auto &bar = m_data.barChart;
    // The mirror of setBarChartMin: refused at or below the minimum, otherwise lowered to the
    // hardware limit if it lies above.
    if (max <= bar.min)
        return;
    bar.max = std::min(max, Helpers::getDefaultHardwareMaxBySensorId(bar.id));
    emitIfChanged(before);
}

QList<int> SensingController::defaultShowOrder(const QList<SensorData> &sensors)
{
    auto positionOf = [&sensors](qint64 id) {
        for (int p = 0; p < sensors.size(); ++p)
            if (sensors[p].ID == id)
                return p;
        return -1;
    };
    const int light = positionOf(54), sound = positionOf(21), temperature = positionOf(30);
    // In the placeholder list these are the positions 0, 6 and 9.
    if (light >= 0 && sound >= 0 && temperature >= 0)
        return {light, sound, temperature};
    // A sensor without a range would show an empty strip.
    const QList<PictographRange> ranges = defaultPictographRanges();
    // With sensors 54, 23 and 84 there is no 21 or 30, so this path is taken; 23 has no range, and
    // the rows become positions 0 and 2.
    QList<int> positions;
    for (int p = 0; p < sensors.size(); ++p)
        if (std::any_of(ranges.begin(), ranges.end(), [&](const PictographRange &r) { return sensors[p].ID == r.id; }))
            positions.append(p);
    return positions;
}

void SensingController::initItemsOrder()
{
    DeviceController &device = DeviceController::to();
    if (!m_itemsOrder.isEmpty()) {
        followSensors();
        return;
    }
    const int n = int(device.sensorsData().size());
    for (int i = 0; i < n; ++i)
        m_itemsOrder.append(i);
    m_itemsShowOrder = defaultShowOrder(device.sensorsData());
    m_defaultRows = true;
    // A call made while no sensors are known leaves m_itemsOrder empty, so a later call comes
    // through here again; the unique connection keeps followSensors from being connected twice.
    connect(&device, &DeviceController::sensorsDataChanged, this, &SensingController::followSensors,
            Qt::UniqueConnection);
    emit itemsOrderChanged();
}

void SensingController::followSensors()
{
    const auto *device = Registry::find<DeviceController>();
    // An empty list is a device still reporting its sensors: the rows wait for it.
    if (!m_defaultRows || !device || device->sensorsData().isEmpty())
        return;
    const QList<int> rows = defaultShowOrder(device->sensorsData());
    if (rows == m_itemsShowOrder)
        return;
    m_itemsShowOrder = rows;
    emit itemsOrderChanged();
}

void SensingController::emitIfChanged(const SensingData &before)
{
    // The comparison goes by value through the defaulted operators, lists included. Callers must
    // copy m_data before their change; Qt lists share their storage until written, which keeps
    // that copy cheap.
    if (!(m_data == before))
        emit dataChanged();
}

void SensingController::addItemsShowOrder(int position)
{
    m_defaultRows = false;
    m_itemsShowOrder.append(position);
    emit itemsOrderChanged();
}

void SensingController::removeItemsShowOrder(int position)
{
    // Cleared even if the position is not among the rows: the attempt alone ends the following of
    // new sensor lists.
    m_defaultRows = false;
    if (m_itemsShowOrder.removeOne(position))
        emit itemsOrderChanged();
}

void SensingController::setItemsShowOrder(int from, int to)
{
    if (from < 0 || from >= m_itemsShowOrder.size())
        return;
    m_defaultRows = false;
    const QList<int> before = m_itemsShowOrder;
    const int item = m_itemsShowOrder.takeAt(from);
    // The target counts in the list without the moved item. From 0, 6, 9, moving index 0 to 2
    // leaves 6, 9 and gives 6, 9, 0; a target of 7 is clamped to 2 and gives the same.
    m_itemsShowOrder.insert(std::clamp<qsizetype>(to, 0, m_itemsShowOrder.size()), item);
    if (m_itemsShowOrder != before)
        emit itemsOrderChanged();
}

void SensingController::setSelectedSensor(qint64 id, int slot)
{
    const SensingData before = m_data;
    if (slot < 0 || slot >= m_data.gauges.size())
        return;
    auto &gauge = m_data.gauges[slot];
    gauge.id = id;
    // The old range belonged to the previous sensor, so it is replaced with the new one's
    // defaults; the gauge type stays.
    gauge.min = Helpers::getDefaultSoftwareMinBySensorId(id);
    gauge.max = Helpers::getDefaultSoftwareMaxBySensorId(id);
    emitIfChanged(before);
}

void SensingController::setSelectedGauge(const QString &type, int slot)
{
    const SensingData before = m_data;
    if (slot < 0 || slot >= m_data.gauges.size())
        return;
    m_data.gauges[slot].type = type;
    emitIfChanged(before);
}

void SensingController::setNumbersOfGaugesToDisplay(int n)
{
    if (m_numbersOfGaugesToDisplay == n)
        return;
    m_numbersOfGaugesToDisplay = n;
    emit changed();
}

void SensingController::setBarChartSpeed(int seconds)
{
    const SensingData before = m_data;
    // Stored before the timer starts, because tick reads it. Passing the same period again
    // restarts the timer but raises no dataChanged.
    m_data.barChart.speed = seconds;
    stopTimer();
    if (seconds != -1)
        startTimer(seconds);
    emitIfChanged(before);
}

void SensingController::removeAllBarChartValues()
{
    const SensingData before = m_data;
    m_data.barChart.values.clear();
    emitIfChanged(before);
}

void SensingController::setBarChartSelectedSensor(qint64 id)
{
    const SensingData before = m_data;
    auto &bar = m_data.barChart;
    // The bars are readings of the previous sensor and would be wrong on the new scale. The poll
    // is left running; a caller that wants it stopped also sets the speed to -1.
    bar.values.clear();
    bar.id = id;
    bar.min = Helpers::getDefaultSoftwareMinBySensorId(id);
    bar.max = Helpers::getDefaultSoftwareMaxBySensorId(id);
    emitIfChanged(before);
}

void SensingController::setActiveDisplay(const QString &kind)
{
    if (m_activeDisplay == kind)
        return;
    m_activeDisplay = kind;
    emit changed();
}

void SensingController::setBarChartValues(const QList<double> &values)
{
    const SensingData before = m_data;
    m_data.barChart.values = values;
    emitIfChanged(before);
}

void SensingView::setDefault()
{
    DeviceController &device = DeviceController::to();
    if (!device.deviceId().isEmpty() || !device.sensorsId().isEmpty())
        return;
    // Not the sensor-id reply's setter: that one makes the ids the recorded
    // columns, which belong to the experiment still on the data-logging page.
    device.setDeviceSensorsId({54, 82, 83, 51, 23, 84, 21, 33, 33, 30, 85, 24});
    Talvane::sensorValuesTalvane();
}

} // namespace brenlow
