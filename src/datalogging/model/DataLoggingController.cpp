/*
 * Holds the state behind the data-logging charts: the list of series with their colours, ranges
 * and line-active and bar-active flags, the display flags, and the choice of time unit. The run
 * itself stays in DeviceController; its order of sensor ids picks the default series and gives the
 * column in which a series' values are found. Setters store a value and emit a signal, many of
 * them only on a real change. Some pass through defer, so their effect comes after the call
 * returns and readers must not expect the new value at once.
 */
#include "DataLoggingController.h"
#include "SamplesMode.h"
#include "ZoomPanBehavior.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "protocol/SensorTables.h"
#include "protocol/Sensors.h"

#include <QHash>
#include <QPointer>

#include <cmath>
#include <limits>

namespace brenlow {

DataLoggingController::DataLoggingController(QObject *parent) : QObject(parent) {}

DataLoggingController::~DataLoggingController()
{
    // Timers hold no reference that outlives the controller, but a running
    // application must not keep firing them.
    if (auto *scheduler = Registry::find<Scheduler>()) {
        scheduler->cancel(m_timer);
        scheduler->cancel(m_dataInformationTimer);
        scheduler->cancel(m_growthTimer);
    }
}

DataLoggingController &DataLoggingController::to() { return Registry::get<DataLoggingController>(); }

// An unknown code gives none, which differs from the 0 of the manual rate "00". Callers that
// divide have to handle that 0 themselves. The other values are intervals: "04" is 0.04 s, or 25
// samples per second.
std::optional<double> DataLoggingController::secondsPerSample(const QString &rateCode)
{
    static const QHash<QString, double> seconds = {
        {QStringLiteral("00"), 0},    {QStringLiteral("01"), 60},    {QStringLiteral("02"), 1},
        {QStringLiteral("03"), 0.1},  {QStringLiteral("04"), 0.04},  {QStringLiteral("05"), 0.01},
        {QStringLiteral("06"), 0.001}, {QStringLiteral("07"), 0.00004}, {QStringLiteral("08"), 0.00001}};
    const auto it = seconds.find(rateCode);
    return it == seconds.end() ? std::nullopt : std::optional<double>(*it);
}

// Hands the work to the scheduler with no delay. The function receives the controller as an
// argument instead of capturing this, and is dropped if the controller has been destroyed in the
// meantime.
void DataLoggingController::defer(std::function<void(DataLoggingController &)> fn)
{
    QPointer<DataLoggingController> self(this);
    Registry::get<Scheduler>().after(0, [self, fn = std::move(fn)] {
        if (self)
            fn(*self);
    });
}

// Points into m_loggingData and may dangle once that list is replaced or entries are removed, so
// use it at once. Null when no series has the id.
LoggingData *DataLoggingController::findSeries(qint64 id)
{
    for (auto &series : m_loggingData)
        if (series.id == id)
            return &series;
    return nullptr;
}

// ---- series list and selection ------------------------------------------------

void DataLoggingController::setLoggingData(const QList<LoggingData> &series)
{
    if (m_loggingData == series)
        return;
    m_loggingData = series;
    emit loggingDataChanged();
}

// Returns a copy of the first line-active series. Without one, the empty series stands in, which
// initLoggingData recognises by its id 0.
LoggingData DataLoggingController::getActiveLoggingData() const
{
    for (const auto &series : m_loggingData)
        if (series.isActive)
            return series;
    return LoggingData::empty();
}

LoggingData DataLoggingController::getBarActiveLoggingData() const
{
    for (const auto &series : m_loggingData)
        if (series.isBarActive)
            return series;
    return LoggingData::empty();
}

QList<LoggingData> DataLoggingController::getDefaultLoggingDataArray()
{
    struct Row {
        qint64 id;
        const char *color;
        const char *barColor;
    };
    // The order here becomes the order of the series list. The second colour is for the column
    // chart and differs from the first just for 24 and 23.
    static const Row rows[] = {
        {20, "#D679B3", "#D679B3"}, {54, "#D679B3", "#D679B3"}, {24, "#D679B3", "#FD9A9E"},
        {23, "#D679B3", "#FD9A9E"}, {30, "#E7A900", "#E7A900"}, {51, "#E7A900", "#E7A900"},
        {33, "#569FA8", "#569FA8"}, {21, "#569FA8", "#569FA8"}, {27, "#0a6d4e", "#0a6d4e"},
        {64, "#0a6d4e", "#0a6d4e"}, {83, "#0a6d4e", "#0a6d4e"}, {82, "#0a6d4e", "#0a6d4e"},
        {84, "#565380", "#565380"}, {85, "#565380", "#565380"}};
    QList<LoggingData> list;
    for (const Row &row : rows) {
        // The voltages start at 0 to 3 in data logging (5 elsewhere).
        const bool voltage = row.id == 27 || row.id == 64 || row.id == 83 || row.id == 82;
        LoggingData d;
        d.id = row.id;
        d.unit = Helpers::getSensorUnitBySensorId(row.id);
        d.name = Sensors::getSensorDisplayName(row.id);
        d.color = QString::fromLatin1(row.color);
        d.isActive = false;
        d.isCalculateRange = true;
        d.isPoint = false;
        d.isVisible = true;
        d.minY = Helpers::getDefaultSoftwareMinBySensorId(row.id);
        d.maxY = Helpers::getDefaultSoftwareMaxBySensorId(row.id, voltage);
        d.isBarActive = false;
        d.barColor = QString::fromLatin1(row.barColor);
        d.isBarCalculateRange = true;
        // The column chart starts with the line chart's range but has its own fields, so the two
        // can be changed separately later.
        d.barMinY = d.minY;
        d.barMaxY = d.maxY;
        list.append(d);
    }
    return list;
}

// Replaces the list without comparing, so colours, ranges and active flags set earlier are lost;
// initLoggingData guards against that.
void DataLoggingController::setDefaultLoggingDataArray()
{
    m_loggingData = getDefaultLoggingDataArray();
    emit loggingDataChanged();
    emit changed();
}

// Builds the list if it is empty or lacks a line-active or a bar-active series. This waits until
// both the run's sensor ids and the device's sensor data are there; until then the call does
// nothing and can be repeated. The defaults must come before the activation, which merely sets
// flags on existing entries.
void DataLoggingController::initLoggingData()
{
    // Series chosen by the user (colours, ranges) survive reopening the page.
    if (!m_loggingData.isEmpty() && getActiveLoggingData().id != 0 && getBarActiveLoggingData().id != 0)
        return;
    auto &device = DeviceController::to();
    if (device.onlineSensorsId().isEmpty())
        return;
    if (device.sensorsData().isEmpty())
        return;
    setDefaultLoggingDataArray();
    setDefaultActiveLoggingData();
}

// Makes the run's first sensor active in both charts and clears the flags of the others. An empty
// run leaves the selection as it is.
void DataLoggingController::setDefaultActiveLoggingData()
{
    const auto &run = DeviceController::to().onlineSensorsId();
    if (run.isEmpty())
        return;
    const qint64 first = run.first();
    // A run that starts with pulse and also records heart rate shows heart rate.
    const LoggingData *substitute = nullptr;
    for (auto &series : m_loggingData) {
        if (series.id != first) {
            // Matters when 24 stands after 23 in the list: it has already been activated and must
            // not be cleared on its own turn. In the default order 24 comes first, is cleared, and
            // is then activated when 23 is reached.
            if (&series == substitute)
                continue;
            series.isActive = false;
            series.isBarActive = false;
            continue;
        }
        if (first == 23 && run.contains(24)) {
            if (LoggingData *heartRate = findSeries(24)) {
                substitute = heartRate;
                series.isActive = false;
                series.isBarActive = false;
                heartRate->isActive = true;
                heartRate->isBarActive = true;
            }
            continue;
        }
        series.isActive = true;
        series.isBarActive = true;
    }
    emit loggingDataChanged();
    emit changed();
}

// Repairs the selection after the run's sensors changed. Line and column chart are judged
// separately, and an active series that is still in the run stays. With the run 30, 21,
// line-active 21 and bar-active 20, the line keeps 21 and the columns switch to 30.
void DataLoggingController::setActiveFirstOnlineId()
{
    std::optional<qint64> lineActive;
    std::optional<qint64> barActive;
    for (const auto &series : m_loggingData) {
        if (series.isActive && !lineActive)
            lineActive = series.id;
        if (series.isBarActive && !barActive)
            barActive = series.id;
    }
    const auto &run = DeviceController::to().onlineSensorsId();
    if (run.isEmpty())
        return;
    const qint64 first = run.first();
    // Ids, not entries: the operations below rewrite the list.
    QList<qint64> matching;
    for (const auto &series : m_loggingData)
        if (series.id == first)
            matching.append(series.id);
    for (qint64 id : matching) {
        if (!lineActive || !run.contains(*lineActive)) {
            setActiveLoggingDataById(id);
            emit loggingDataChanged();
        }
        if (!barActive || !run.contains(*barActive)) {
            setBarActiveLoggingDataById(id);
            emit loggingDataChanged();
        }
    }
}

// Makes one series line-active and moves the line markers onto its curve. Selecting the series
// that is already active skips the markers but still makes it visible and signals. An id that is
// not in the list leaves no series active.
void DataLoggingController::setActiveLoggingDataById(qint64 id)
{
    if (getActiveLoggingData().id != id) {
        if (const LoggingData *series = findSeries(id)) {
            auto &device = DeviceController::to();
            // The position of the id in the run is also the index of its values in each row's
            // data. A series outside the run gives -1, and markers and column index then stay as
            // they are.
            const qsizetype column = device.onlineSensorsId().indexOf(id);
            if (column >= 0) {
                setSeriesActiveDataYIndex(column);
                const QString unit = series->unit;
                for (const CropData &marker : std::as_const(m_markAnnotations)) {
                    // Markers may lie between samples; the fraction is cut off, so a marker at 4.7
                    // takes the value of sample 4.
                    const double sample = std::trunc(marker.sampleNumber);
                    const OnlineData *row = nullptr;
                    for (const auto &r : device.onlineData()) {
                        if (double(r.sampleNumber) == sample) {
                            row = &r;
                            break;
                        }
                    }
                    // A marker whose sample has no value in the new column keeps its place.
                    if (!row || column >= row->data.size() || !row->data[column].value)
                        continue;
                    // Position and ids are kept; y and unit come from the new series. The edit is
                    // deferred, so the list being walked here does not change under the loop.
                    editMarkAnnotations(CropData(marker.sampleNumber, marker.x, marker.mapperX,
                                                 *row->data[column].value, unit, marker.id, marker.relatedId));
                }
            }
        }
    }
    // A hidden series becomes visible when it becomes active.
    for (auto &series : m_loggingData) {
        series.isActive = series.id == id;
        if (series.isActive)
            series.isVisible = true;
    }
    emit loggingDataChanged();
}

void DataLoggingController::setBarActiveLoggingDataById(qint64 id)
{
    const LoggingData *barActive = nullptr;
    for (const auto &series : m_loggingData) {
        if (series.isBarActive) {
            barActive = &series;
            break;
        }
    }
    // The column chart's marker belongs to the old series, so a switch replaces it with an empty
    // one. Choosing the same series again keeps it.
    if (!barActive || barActive->id != id)
        setMarkBarAnnotation(CropData());
    for (auto &series : m_loggingData)
        series.isBarActive = series.id == id;
    emit loggingDataChanged();
}

// If a removed series was active, no other takes its place here, and the getters for the active
// series then return the empty one.
void DataLoggingController::resetCoefficientLoggingData()
{
    m_loggingData.removeIf([](const LoggingData &series) { return series.id > 10000; });
    emit loggingDataChanged();
}

void DataLoggingController::setSeriesActiveDataYIndex(qint64 index)
{
    defer([index](DataLoggingController &self) {
        // Compared when the deferred work runs, not when the setter is called, so the test sees
        // the value that is current at that moment.
        if (self.m_seriesActiveDataYIndex == index)
            return;
        self.m_seriesActiveDataYIndex = index;
        emit self.changed();
    });
}

void DataLoggingController::setSeriesActiveControllerIndex(qint64 index)
{
    defer([index](DataLoggingController &self) {
        if (self.m_seriesActiveControllerIndex == index)
            return;
        self.m_seriesActiveControllerIndex = index;
        emit self.changed();
    });
}

// The new handle replaces the whole list, so one series controller at most is held. The closure
// shares ownership and keeps the handle alive until it is stored.
void DataLoggingController::addSeriesControllers(std::shared_ptr<SeriesController> handle)
{
    defer([handle = std::move(handle)](DataLoggingController &self) {
        self.m_seriesControllers = {handle};
        emit self.changed();
    });
}

void DataLoggingController::setActiveFunction(const QString &kind)
{
    // Every change of display kind returns both charts to the automatic time
    // unit and the unzoomed span: the spans that the axes' intervals read and
    // the charts' zoom windows go together (the charts take the reset at
    // their next build), so no axis is spaced for a span it no longer shows.
    setForceSamplesMode(QString());
    setRangeSplineAfterZoom(0);
    setRangeBarAfterZoom(0);
    ZoomPanBehavior::line().reset();
    ZoomPanBehavior::bar().reset();
    // Compared before m_activeFunction is overwritten, so just a switch from another kind counts
    // as entering the column chart; choosing "Bars" again does not restart it.
    if (m_activeFunction != QLatin1String("Bars") && kind == QLatin1String("Bars")) {
        setIsAfterBarDownload();
        isBarViewEntered = true;
    }
    m_activeFunction = kind;
    emit changed();
}

// Sets the colour for both charts, whereas the two setters below change one chart each. The signal
// is sent even if no series has the id.
void DataLoggingController::setColorLoggingDataById(qint64 id, const QString &colour)
{
    if (LoggingData *series = findSeries(id)) {
        series->color = colour;
        series->barColor = colour;
    }
    emit loggingDataChanged();
}

void DataLoggingController::setLineChartColorByName(qint64 id, const QString &colour)
{
    if (LoggingData *series = findSeries(id))
        series->color = colour;
    emit loggingDataChanged();
}

void DataLoggingController::setBarChartColorByName(qint64 id, const QString &colour)
{
    if (LoggingData *series = findSeries(id))
        series->barColor = colour;
    emit loggingDataChanged();
}

void DataLoggingController::setVisibleLoggingDataById(qint64 id)
{
    if (LoggingData *series = findSeries(id))
        series->isVisible = !series->isVisible;
    emit loggingDataChanged();
}

void DataLoggingController::setPointLoggingDataById(qint64 id)
{
    if (LoggingData *series = findSeries(id))
        series->isPoint = !series->isPoint;
    emit loggingDataChanged();
}

// ---- flags ------------------------------------------------------------------

void DataLoggingController::setForceSamplesMode(const QString &unit)
{
    if (m_forceSamplesMode == unit)
        return;
    m_forceSamplesMode = unit;
    emit changed();
}

void DataLoggingController::setRangeSplineAfterZoom(double span)
{
    if (m_rangeSplineAfterZoom == span)
        return;
    m_rangeSplineAfterZoom = span;
    emit changed();
}

void DataLoggingController::setRangeBarAfterZoom(double span)
{
    if (m_rangeBarAfterZoom == span)
        return;
    m_rangeBarAfterZoom = span;
    emit changed();
}

void DataLoggingController::setResetBarZoomNeed(bool flag)
{
    if (m_resetBarZoomNeed == flag)
        return;
    m_resetBarZoomNeed = flag;
    emit changed();
}

// Takes effect before returning, while setIsBarNeedReset writes the same field through defer. A
// deferred write still pending can therefore overwrite a value set here.
void DataLoggingController::setIsBarNeedResetNow(bool flag)
{
    if (m_isBarNeedReset == flag)
        return;
    m_isBarNeedReset = flag;
    emit changed();
}

void DataLoggingController::setIsBarNeedReset(bool flag)
{
    defer([flag](DataLoggingController &self) {
        if (self.m_isBarNeedReset == flag)
            return;
        self.m_isBarNeedReset = flag;
        emit self.changed();
    });
}

void DataLoggingController::setIsSplineNeedReset(bool flag)
{
    defer([flag](DataLoggingController &self) {
        if (self.m_isSplineNeedReset == flag)
            return;
        self.m_isSplineNeedReset = flag;
        emit self.changed();
    });
}

void DataLoggingController::setIsAfterDownload(bool flag)
{
    // Records the request at once, while m_isAfterDownload follows through the scheduler; between
    // the two steps the fields can differ.
    m_isAfterDownloadSet = flag;
    defer([flag](DataLoggingController &self) {
        if (self.m_isAfterDownload == flag)
            return;
        self.m_isAfterDownload = flag;
        emit self.changed();
    });
}

void DataLoggingController::setIsDilutionDataActive(bool flag)
{
    if (m_isDilutionDataActive == flag)
        return;
    m_isDilutionDataActive = flag;
    emit changed();
}

void DataLoggingController::setIsOnDownloading(bool on)
{
    if (m_isOnDownloading == on)
        return;
    m_isOnDownloading = on;
    emit isOnDownloadingChanged(on);
    emit changed();
}

// Same as setIsOnDownloading but without changed(), so just the listeners to
// isOnDownloadingChanged hear of it.
void DataLoggingController::setIsOnDownloadingValue(bool on)
{
    if (m_isOnDownloading == on)
        return;
    m_isOnDownloading = on;
    emit isOnDownloadingChanged(on);
}

void DataLoggingController::setBarIsAfterRun()
{
    if (m_barIsAfterRun == true)
        return;
    m_barIsAfterRun = true;
    emit changed();
}

void DataLoggingController::setLineActivePointsWithPixel(const QList<LineActivePoints> &points)
{
    if (m_lineActivePointsWithPixel == points)
        return;
    m_lineActivePointsWithPixel = points;
    emit changed();
}

// Raises the flag for one second. A call during that second signals again but does not extend it:
// after calls at 0 and 700 ms the flag still falls at 1000 ms.
void DataLoggingController::setIsAfterBarDownload()
{
    // Read before the flag is set, as it tells whether a timer is already pending; without it each
    // call would start another.
    const bool running = m_isAfterBarDownload;
    m_isAfterBarDownload = true;
    emit changed();
    if (running)
        return;
    QPointer<DataLoggingController> self(this);
    Registry::get<Scheduler>().after(1000, [self] {
        if (!self)
            return;
        self->m_isAfterBarDownload = false;
        emit self->changed();
    });
}

// Blocks touches on the line chart for 600 ms from the first call. Further calls during the block
// do not prolong it, because the pending timer is the one that lifts it.
void DataLoggingController::setSplineTouchAllowed()
{
    const bool locked = !m_splineTouchAllowed;
    m_splineTouchAllowed = false;
    emit changed();
    if (locked)
        return;
    QPointer<DataLoggingController> self(this);
    Registry::get<Scheduler>().after(600, [self] {
        if (!self)
            return;
        self->m_splineTouchAllowed = true;
        emit self->changed();
    });
}

// ---- time units -------------------------------------------------------------

QString DataLoggingController::samplesMode(qint64 n) const
{
    // A forced unit takes precedence over rate and length. Other texts, including the empty one
    // that setActiveFunction sets, lead to the automatic choice.
    if (m_forceSamplesMode == QLatin1String("second") || m_forceSamplesMode == QLatin1String("minute") ||
        m_forceSamplesMode == QLatin1String("hour"))
        return m_forceSamplesMode;
    const QString code = DeviceController::to().onlineRate().code;
    if (code == QLatin1String("00"))
        return QStringLiteral("second");
    // One sample per minute, so 300 samples are five hours; seconds would make no sense at this
    // rate.
    if (code == QLatin1String("01"))
        return n > 300 ? QStringLiteral("hour") : QStringLiteral("minute");
    // Ten minutes and five hours of recording (one and thirty minutes at "08").
    static const QHash<QString, std::pair<qint64, qint64>> bounds = {
        {QStringLiteral("02"), {600, 18000}},
        {QStringLiteral("03"), {6000, 180000}},
        {QStringLiteral("04"), {15000, 450000}},
        {QStringLiteral("05"), {60000, 1800000}},
        {QStringLiteral("06"), {600000, 18000000}},
        {QStringLiteral("07"), {15000000, 450000000}},
        {QStringLiteral("08"), {6000000, 180000000}}};
    // Both bounds belong to the smaller unit. At "03", 6000 samples still give seconds and 6001
    // give minutes; 180000 give minutes and 180001 hours.
    const auto it = bounds.find(code);
    if (it == bounds.end())
        return QString();
    if (n <= it->first)
        return QStringLiteral("second");
    if (n > it->second)
        return QStringLiteral("hour");
    return QStringLiteral("minute");
}

namespace {

// Expects x in seconds: 90 becomes 1.5 for minutes, and 5400 becomes 1.5 for hours.
double convertByUnit(const QString &unit, double x)
{
    if (unit == QLatin1String("second"))
        return x;
    if (unit == QLatin1String("minute"))
        return x / 60;
    return x / 3600;
}

// Casting a double outside the integer's range is undefined, so large values are clamped to the
// limits. The threshold 9.0e18 lies a little below 2^63, about 9.22e18. Infinity and NaN give 0.
qint64 truncated(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double t = std::trunc(x);
    if (t >= 9.0e18)
        return std::numeric_limits<qint64>::max();
    if (t <= -9.0e18)
        return std::numeric_limits<qint64>::min();
    return qint64(t);
}

} // namespace

// The same number picks the unit and is converted by it. At "02", 1200 is above 600, so the unit
// is minutes and the result 20.
double DataLoggingController::convertNumBySamplesMode(double x) const
{
    return convertByUnit(samplesMode(truncated(x)), x);
}

// Here n alone picks the unit, so values along one axis share it. At "02" with n 1200, x 90 gives
// 1.5 minutes, though 90 as a count would have stayed in seconds.
double DataLoggingController::convertXBySamplesMode(double n, double x) const
{
    return convertByUnit(samplesMode(truncated(n)), x);
}

QString DataLoggingController::samplesModeLabel(qint64 n) const
{
    return SamplesMode::localizedUnitLabel(samplesMode(n));
}

QString DataLoggingController::localizedTimeAxisTitle(qint64 n) const
{
    return SamplesMode::localizedTimeAxisTitle(samplesMode(n));
}

// Only emits the request; whatever is connected to messageRequested does the showing. The caller
// sets the width here, while showLastingMsg uses a fixed one.
void DataLoggingController::showMsg(const QString &text, double maxWidth)
{
    emit messageRequested(text, maxWidth, MessageKind::Brief);
}

void DataLoggingController::showLastingMsg(const QString &text)
{
    emit messageRequested(text, kFailureMessageWidth, MessageKind::Lasting);
}

// Defined here because it reads the controller's series list. Falls back to black when no
// controller is registered or no series has the id, so callers get a usable colour either way.
QString Helpers::getBarSensingColorById(qint64 id)
{
    if (auto *dataLogging = Registry::find<DataLoggingController>())
        for (const auto &series : dataLogging->loggingData())
            if (series.id == id)
                return series.color;
    return QStringLiteral("#000000");
}

} // namespace brenlow
