// The recording run: learning the device's sensors, the set-up command, the
// experiment resets, the automatic y ranges of live samples and the x ranges.

#include "DataLoggingController.h"
#include "RecordingSetup.h"

#include "device/DeviceSensorTables.h"
#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcDataLogging, "brenlow.datalogging")

namespace brenlow {

namespace {

Scheduler &scheduler() { return Registry::get<Scheduler>(); }

constexpr int kBaseDataPollMs = 500;
// Gap in baseDataTick between a sensor request and the status request that follows it.
constexpr int kPauseBetweenCommandsMs = 10;
constexpr int kFastGrowthMs = 50;

// Samples added to the line chart's x maximum per growth step; none for an
// unknown code (the caller then doubles the maximum).
std::optional<double> growthStep(const QString &code)
{
    static const QHash<QString, double> steps = {
        {QStringLiteral("00"), 25}, {QStringLiteral("01"), 1200}, {QStringLiteral("02"), 20},
        {QStringLiteral("03"), 20}, {QStringLiteral("04"), 25},   {QStringLiteral("05"), 20},
        {QStringLiteral("06"), 20}, {QStringLiteral("07"), 25},   {QStringLiteral("08"), 20}};
    const auto it = steps.find(code);
    // The callers treat an unknown code differently: growLineChartMaximumX doubles the maximum,
    // while the fast growth timer takes 0 and adds nothing.
    return it == steps.end() ? std::nullopt : std::optional<double>(*it);
}

// Samples per x unit of the charts: the x axis counts seconds, except at the
// manual rate, where it counts samples.
std::optional<double> samplesToX(const QString &code, double n)
{
    if (code == QLatin1String("00") || code == QLatin1String("02"))
        return n;
    // Here one sample stands for 60 x units, so 5 samples reach x = 300.
    if (code == QLatin1String("01"))
        return n * 60;
    // The remaining codes divide by their samples per second: 500 samples at code "05" reach x =
    // 5.
    static const QHash<QString, double> perSecond = {{QStringLiteral("03"), 10},     {QStringLiteral("04"), 25},
                                                     {QStringLiteral("05"), 100},    {QStringLiteral("06"), 1000},
                                                     {QStringLiteral("07"), 25000},  {QStringLiteral("08"), 100000}};
    const auto it = perSecond.find(code);
    return it == perSecond.end() ? std::nullopt : std::optional<double>(n / *it);
}

// Both bounds round outwards, so rounding never cuts into the range. From 100 up they go to tens
// (127 becomes 120 as a minimum, 130 as a maximum), below that to whole numbers. Negative values
// take the whole-number way, so -12.3 becomes -13 as a minimum.
double appliedMinimum(double m) { return m >= 100 ? std::floor(m / 10) * 10 : std::floor(m); }
double appliedMaximum(double m) { return m >= 100 ? std::ceil(m / 10) * 10 : std::ceil(m); }

// The range follows the first sample of a run and only widens afterwards.
// True when it changed.
bool widen(bool automatic, double &minY, double &maxY, double v, qint64 sampleNumber)
{
    // A NaN or infinite sample must not reach the bounds: later comparisons could not bring them
    // back to a usable range.
    if (!automatic || !std::isfinite(v))
        return false;
    const double minBefore = minY, maxBefore = maxY;
    // The first sample replaces both bounds, whatever they were, with half its size on either
    // side: 10 gives 5 to 15, and 250 gives 120 to 380. The absolute value keeps the order right
    // below zero: -10 gives -15 to -5.
    if (sampleNumber == 0) {
        minY = appliedMinimum(v - 0.5 * std::fabs(v));
        maxY = appliedMaximum(v + 0.5 * std::fabs(v));
    } else if (v < minY) {
        minY = appliedMinimum(v - 0.2 * std::fabs(v));
    } else if (v > maxY) {
        // Going past a bound moves only that bound, with a fifth of the sample's size to spare, so
        // a slowly rising signal does not move it at each sample. With a maximum of 15, a sample
        // of 20 sets it to 24.
        maxY = appliedMaximum(v + 0.2 * std::fabs(v));
    }
    // Exact comparison is right here, because an untouched bound is still the same double that was
    // copied before.
    return !(minY == minBefore && maxY == maxBefore);
}

} // namespace

// ---- base-data poll ---------------------------------------------------------

void DataLoggingController::getAgainDeviceBaseData()
{
    // One poll at a time: a second one would only double the requests.
    stopTimer();
    // The timer can outlive the controller, so the callback holds a guarded pointer and does
    // nothing once the controller is gone.
    QPointer<DataLoggingController> self(this);
    m_timer = scheduler().every(kBaseDataPollMs, [self] {
        if (self)
            self->baseDataTick();
    });
    emit changed();
}

void DataLoggingController::stopTimer()
{
    // The id stays in m_timer after the cancel, which is why isBaseDataPollRunning also asks the
    // scheduler whether it is still active.
    if (m_timer != Scheduler::kNoTimer)
        scheduler().cancel(m_timer);
}

bool DataLoggingController::isBaseDataPollRunning() const
{
    return m_timer != Scheduler::kNoTimer && scheduler().isActive(m_timer);
}

// One step of the poll: it asks for whatever is still missing, the sensor ids, their values or
// both, and leaves the answers to a later tick. The tick that finds both present stops the poll
// and sets up the series.
QCoro::Task<> DataLoggingController::baseDataTick()
{
    QPointer<DataLoggingController> self(this);
    // Looked up with find, so that a tick without a registered device controller ends quietly.
    auto *device = Registry::find<DeviceController>();
    if (!device)
        co_return;
    QPointer<DeviceController> guard(device);
    // Without a device nothing of the run goes on: the poll ends with the link.
    if (device->connectionType().isEmpty()) {
        stopTimer();
        co_return;
    }
    if (!device->sensorsId().isEmpty() && !device->sensorsData().isEmpty()) {
        // The poll is stopped before the series are set up, so this step is not repeated by the
        // next tick.
        stopTimer();
        initLoggingData();
    }
    if (device->sensorsId().isEmpty()) {
        const QString ids = Command::frame(Command::GET_ALL_SENSORS_ID);
        qCInfo(lcDataLogging).noquote() << "Get all sensors ID Started: " + ids;
        Helpers::writeValue(ids);
        co_await scheduler().delay(kPauseBetweenCommandsMs);
        // Other code runs during the wait and may destroy either object. Both are checked before
        // anything of them is touched again; the values check below still uses the device.
        if (!self || !guard)
            co_return;
        const QString status = Command::frame(Command::GET_STATUS);
        qCInfo(lcDataLogging).noquote() << "Get status Started: " + status;
        Helpers::writeValue(status);
    }
    // Tested after the wait above, so values that arrived meanwhile are not asked for again.
    if (device->sensorsData().isEmpty()) {
        Helpers::writeValue(Command::frame(Command::GET_ALL_SENSORS_VALUES));
        co_await scheduler().delay(kPauseBetweenCommandsMs);
        if (!self || !guard)
            co_return;
        const QString status = Command::frame(Command::GET_STATUS);
        qCInfo(lcDataLogging).noquote() << "Get status Started: " + status;
        Helpers::writeValue(status);
    }
}

// ---- set-up and resets ------------------------------------------------------

QCoro::Task<> DataLoggingController::callSetupCommand()
{
    auto &device = DeviceController::to();
    // The sensors, rate and sample count are copied into one set-up first, so the frame sent and
    // the set-up noted with setSetupTold come from the same values.
    const RecordingSetup::Setup setup{device.onlineSensorsId(), device.onlineRate(), device.onlineSamples()};
    if (device.deviceRecords()) {
        // A recording device takes no set-up; it says so only by its status.
        qCWarning(lcDataLogging) << "recording set-up not sent: the device records";
    } else if (const auto frame = RecordingSetup::frame(setup)) {
        // The device controller is told of the set-up before the frame is written, so the note is
        // in place by the time the device can answer.
        device.setSetupTold(setup.run, setup.rate.code, setup.samples);
        Helpers::writeValue(*frame);
    } else
        qCWarning(lcDataLogging) << "recording set-up not sent: no rate code";
    // The clearing from here on runs in all three cases, also when no set-up was sent.
    device.resetOnlineData();
    resetPredictionData();
    setDefaultActiveLoggingData();
    resetLineChartMaximumX();
    resetBarChartMaximumX();
    setIsBarNeedReset(true);
    resetMarkAnnotations();
    resetStayMarkAnnotations();
    resetBarNoteAnnotations();
    resetNoteAnnotations();
    resetRegressionList();
    co_return;
}

void DataLoggingController::clearExp()
{
    // Clears data, marks, notes, regressions and x ranges much as callSetupCommand does, but sends
    // nothing to the device. It also drops the after-download flag and replaces the bar mark with
    // an empty one.
    resetPredictionData();
    DeviceController::to().resetOnlineData();
    setDefaultActiveLoggingData();
    resetLineChartMaximumX();
    resetMarkAnnotations();
    resetStayMarkAnnotations();
    resetBarChartMaximumX();
    resetNoteAnnotations();
    resetRegressionList();
    resetBarNoteAnnotations();
    setIsAfterDownload(false);
    setMarkBarAnnotation(CropData());
}

void DataLoggingController::resetForDownloadExp()
{
    // No series is selected until the downloaded experiment brings its own. The rest follows
    // clearExp, except that the after-download flag ends up set and the page goes back to the line
    // function with a new title.
    m_seriesActiveControllerIndex.reset();
    m_seriesActiveDataYIndex.reset();
    setNewExperimentTitle();
    DeviceController::to().resetOnlineData();
    resetPredictionData();
    resetLineChartMaximumX();
    resetMarkAnnotations();
    resetStayMarkAnnotations();
    resetBarChartMaximumX();
    resetNoteAnnotations();
    resetRegressionList();
    resetBarNoteAnnotations();
    // The default series replace the user's colours and ranges.
    setDefaultLoggingDataArray();
    setDefaultActiveLoggingData();
    setIsAfterDownload(true);
    setMarkBarAnnotation(CropData());
    setActiveFunction(QStringLiteral("Line"));
    setIsAfterBarDownload();
}

// ---- live samples and y ranges ------------------------------------------------

void DataLoggingController::setLineItemById(const SensorData &reading, qint64 sampleNumber)
{
    if (!reading.value || !reading.ID)
        return;
    // The pointer leads into the series list, so it is used at once and not kept. A reading of a
    // sensor without a series is ignored.
    LoggingData *series = findSeries(*reading.ID);
    // A range set by hand has this flag off (see setActiveLineMin) and is not moved by samples.
    if (!series || !series->isCalculateRange)
        return;
    // Most samples of a run leave the range as it is: nothing to redraw for them.
    if (widen(true, series->minY, series->maxY, *reading.value, sampleNumber))
        emit loggingDataChanged();
}

void DataLoggingController::setBarItemById(const SensorData &reading, qint64 sampleNumber)
{
    if (!reading.value || !reading.ID)
        return;
    LoggingData *series = findSeries(*reading.ID);
    // The bar chart has its own flag and bounds in the same series, so the same reading can widen
    // one chart and leave the other alone.
    if (!series || !series->isBarCalculateRange)
        return;
    if (widen(true, series->barMinY, series->barMaxY, *reading.value, sampleNumber))
        emit loggingDataChanged();
}

void DataLoggingController::changeRangeOfRelatedSensors()
{
    const auto &run = DeviceController::to().onlineSensorsId();
    // The voltage ranges stay at least 3 V tall, automatic or not.
    for (qint64 voltage : {82, 83}) {
        if (!run.contains(voltage))
            continue;
        if (LoggingData *series = findSeries(voltage); series && series->maxY - series->minY < 3)
            series->maxY += 2;
    }
    // Gives two series one common range covering both: 0 to 5 and -2 to 3 both become -2 to 5.
    // Both sensors must be in the run and both ranges automatic, so a range set by hand is never
    // overwritten. The lambda captures nothing and takes the controller as a parameter, which lets
    // a copy be handed to defer below.
    auto join = [](DataLoggingController &self, qint64 a, qint64 b) {
        const auto &ids = DeviceController::to().onlineSensorsId();
        LoggingData *first = self.findSeries(a);
        LoggingData *second = self.findSeries(b);
        if (!ids.contains(a) || !ids.contains(b) || !first || !second || !first->isCalculateRange ||
            !second->isCalculateRange)
            return;
        const double maxY = std::max(first->maxY, second->maxY), minY = std::min(first->minY, second->minY);
        if (first->maxY == maxY && second->maxY == maxY && first->minY == minY && second->minY == minY)
            return; // joined already, as after most samples
        first->maxY = second->maxY = maxY;
        first->minY = second->minY = minY;
        emit self.loggingDataChanged();
    };
    join(*this, 82, 83);
    if (run.contains(51) && run.contains(30))
        defer([join](DataLoggingController &self) { join(self, 51, 30); });
}

namespace {
// Applies an edit to every line-active (or bar-active) series.
template<typename F>
void forEachActive(QList<LoggingData> &series, bool bar, F edit)
{
    for (auto &s : series)
        if (bar ? s.isBarActive : s.isActive)
            edit(s);
}
} // namespace

void DataLoggingController::setActiveLineMin(double v)
{
    // A bound set by hand ends the automatic range of these series; otherwise the next sample
    // outside it would move it again.
    forEachActive(m_loggingData, false, [v](LoggingData &s) { s.minY = v; s.isCalculateRange = false; });
    emit loggingDataChanged();
}

void DataLoggingController::setActiveLineMax(double v)
{
    forEachActive(m_loggingData, false, [v](LoggingData &s) { s.maxY = v; s.isCalculateRange = false; });
    emit loggingDataChanged();
}

void DataLoggingController::setActiveLineCalculateRange(bool flag)
{
    // Switching the automatic range back on computes nothing by itself. Later samples widen from
    // the bounds that stand now.
    forEachActive(m_loggingData, false, [flag](LoggingData &s) { s.isCalculateRange = flag; });
    emit loggingDataChanged();
}

void DataLoggingController::setActiveBarMin(double v)
{
    // Picks the series by isBarActive and writes only the bar fields, so the line chart's range of
    // the same series stays.
    forEachActive(m_loggingData, true, [v](LoggingData &s) { s.barMinY = v; s.isBarCalculateRange = false; });
    emit loggingDataChanged();
}

void DataLoggingController::setActiveBarMax(double v)
{
    forEachActive(m_loggingData, true, [v](LoggingData &s) { s.barMaxY = v; s.isBarCalculateRange = false; });
    emit loggingDataChanged();
}

void DataLoggingController::setActiveBarCalculateRange(bool flag)
{
    forEachActive(m_loggingData, true, [flag](LoggingData &s) { s.isBarCalculateRange = flag; });
    emit loggingDataChanged();
}

// ---- x ranges ---------------------------------------------------------------

void DataLoggingController::growLineChartMaximumX(double x, bool force, Scheduler::TimerId timer)
{
    const double step = growthStep(DeviceController::to().onlineRate().code).value_or(m_lineChartMaximumX);
    // One call adds a single step, and force adds it even when x still fits. At code "00", x = 110
    // takes a maximum of 100 to 125.
    if (x > m_lineChartMaximumX || force) {
        m_lineChartMaximumX += step;
        emit changed();
    }
    if (timer != Scheduler::kNoTimer && DeviceController::to().screenRunAtRest())
        scheduler().cancel(timer);
}

void DataLoggingController::setLineChartMaximumX(double x, bool isProblematicNumber)
{
    // Written as a negation so that NaN is turned away together with zero and negative values.
    if (!(x > 0))
        return;
    bool ok = false;
    const int code = DeviceController::to().onlineRate().code.toInt(&ok);
    // Codes up to "04", and codes that are not numbers, grow by one deferred step per call. Higher
    // codes go on to the shared timer below.
    if (!ok || code <= 4) {
        defer([x, isProblematicNumber](DataLoggingController &self) {
            self.growLineChartMaximumX(x, isProblematicNumber, Scheduler::kNoTimer);
        });
        return;
    }
    // Fast rates: one growth timer, aimed at the latest row count, stepping every
    // 50 ms (as many steps as it takes to pass that count) until the device is idle.
    m_growthTarget = x;
    // A forced request stays pending until a tick has used it, even if unforced calls follow.
    m_growthForced = m_growthForced || isProblematicNumber;
    // A running timer reads the new target at its next tick, so no second one is started.
    if (m_growthTimer != Scheduler::kNoTimer && scheduler().isActive(m_growthTimer))
        return;
    QPointer<DataLoggingController> self(this);
    m_growthTimer = scheduler().every(kFastGrowthMs, [self] {
        if (!self)
            return;
        // Reads and clears the request in one go, so that each one forces growth only once.
        const bool forced = std::exchange(self->m_growthForced, false);
        const double step = growthStep(DeviceController::to().onlineRate().code).value_or(0);
        // An unknown code gives 0 here, and the division below must not run with it.
        if (step > 0) {
            const double missing = self->m_growthTarget - self->m_lineChartMaximumX;
            // With a maximum of 100, a target of 165 and a step of 20, 65 are missing, which takes
            // 4 steps and gives 180. If the target already fits, the rounded quotient is zero or
            // less and only a forced request adds a step.
            const double steps = std::max(forced ? 1.0 : 0.0, std::ceil(missing / step));
            if (steps > 0) {
                self->m_lineChartMaximumX += steps * step;
                emit self->changed();
            }
        }
        // Checked after the growth, so the last target still counts before the timer ends.
        if (DeviceController::to().screenRunAtRest())
            scheduler().cancel(self->m_growthTimer);
    });
}

void DataLoggingController::setLineChartMaximumXAccordingSamples(double count)
{
    // The axis covers at least 100 samples: 40 samples at code "03" are taken as 100 and give x =
    // 10. An unknown code uses the sample count itself as x.
    const double n = std::max(count, 100.0);
    m_lineChartMaximumX = samplesToX(DeviceController::to().onlineRate().code, n).value_or(n);
    emit changed();
}

void DataLoggingController::setBarChartMaximumX(double count)
{
    defer([count](DataLoggingController &self) {
        // At least 13 columns' worth of x.
        const auto x = samplesToX(DeviceController::to().onlineRate().code, std::max(count, 13.0));
        const double value = x.value_or(self.m_barChartMaximumX);
        // The axis may start above 0 after setLineMinMaxX, so the computed width is added to its
        // minimum.
        self.m_barChartMaximumX = self.convertNumBySamplesMode(value) + self.m_barChartMinimumX;
        emit self.changed();
    });
}

void DataLoggingController::resetLineChartMaximumX()
{
    m_lineChartMinimumX = 0;
    m_lineChartMaximumX = 100;
    m_isCroped = false;
    emit changed();
}

void DataLoggingController::resetBarChartMaximumX()
{
    m_barChartMinimumX = 0;
    m_barChartMaximumX = 10;
    // Both charts share this flag, so resetting either one clears it.
    m_isCroped = false;
    emit changed();
}

void DataLoggingController::setLineMinMaxX(double min, double max)
{
    // The flag is part of the test because a crop to exactly the range already shown must still be
    // marked as one.
    if (m_lineChartMinimumX == min && m_barChartMinimumX == min && m_lineChartMaximumX == max && m_isCroped == true)
        return;
    m_lineChartMinimumX = min;
    m_barChartMinimumX = min;
    // Both charts take the new minimum, but the bar chart keeps its own maximum.
    m_lineChartMaximumX = max;
    m_isCroped = true;
    emit changed();
}

void DataLoggingController::renewChartKeys()
{
    // The counter only goes up, so after each call its value differs from the one before.
    ++m_chartGeneration;
    emit changed();
}

} // namespace brenlow
