#include "DataLoggingController.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"

#include <QPointer>

#include <cmath>

namespace brenlow {

DataLoggingController::DataLoggingController(QObject *parent) : QObject(parent) {}

DataLoggingController &DataLoggingController::to() { return Registry::get<DataLoggingController>(); }

void DataLoggingController::setLoggingData(const QList<LoggingData> &series)
{
    m_loggingData = series;
    emit loggingDataChanged();
}

LoggingData DataLoggingController::getActiveLoggingData() const
{
    for (const auto &series : m_loggingData)
        if (series.isActive)
            return series;
    return LoggingData::empty();
}

void DataLoggingController::setLoggingChartTitle(const QString &title)
{
    m_loggingChartTitle = title;
    emit changed();
}

void DataLoggingController::setShowSetupModal(bool show)
{
    m_showSetupModal = show;
    emit changed();
}

void DataLoggingController::setIsBarNeedReset(bool flag)
{
    QPointer<DataLoggingController> self(this);
    Registry::get<Scheduler>().after(0, [self, flag] {
        if (!self)
            return;
        self->m_isBarNeedReset = flag;
        emit self->changed();
    });
}

void DataLoggingController::setIsDilutionDataActive(bool flag)
{
    m_isDilutionDataActive = flag;
    emit changed();
}

void DataLoggingController::setBarIsAfterRun()
{
    m_barIsAfterRun = true;
    emit changed();
}

namespace {

double appliedMinimum(double m) { return m >= 100 ? std::floor(m / 10) * 10 : std::floor(m); }
double appliedMaximum(double m) { return m >= 100 ? std::ceil(m / 10) * 10 : std::ceil(m); }

// The range only widens after the first sample of a run.
void widen(bool automatic, double &minY, double &maxY, double v, qint64 sampleNumber)
{
    if (!automatic)
        return;
    if (sampleNumber == 0) {
        minY = appliedMinimum(v - 0.5 * std::fabs(v));
        maxY = appliedMaximum(v + 0.5 * std::fabs(v));
    } else if (v < minY) {
        minY = appliedMinimum(v - 0.2 * std::fabs(v));
    } else if (v > maxY) {
        maxY = appliedMaximum(v + 0.2 * std::fabs(v));
    }
}

} // namespace

void DataLoggingController::setLineItemById(const SensorData &reading, qint64 sampleNumber)
{
    if (!reading.value)
        return;
    for (auto &series : m_loggingData) {
        if (series.id != reading.ID.value_or(-1))
            continue;
        widen(series.isCalculateRange, series.minY, series.maxY, *reading.value, sampleNumber);
        emit loggingDataChanged();
        return;
    }
}

void DataLoggingController::setBarItemById(const SensorData &reading, qint64 sampleNumber)
{
    if (!reading.value)
        return;
    for (auto &series : m_loggingData) {
        if (series.id != reading.ID.value_or(-1))
            continue;
        widen(series.isBarCalculateRange, series.barMinY, series.barMaxY, *reading.value, sampleNumber);
        emit loggingDataChanged();
        return;
    }
}

void DataLoggingController::resetCoefficientLoggingData()
{
    m_loggingData.removeIf([](const LoggingData &series) { return series.id > 10000; });
    emit loggingDataChanged();
}

void DataLoggingController::onEditedOnlineDataValue(const OnlineData &row)
{
    const double secondsPerSample = DeviceController::to().onlineRate().value;
    for (auto &note : m_barNoteAnnotations) {
        const double x = std::round(note.x * 100000) / 100000;
        const double k = std::round(x / secondsPerSample - 1);
        if (!std::isfinite(k) || qint64(k) != row.sampleNumber)
            continue;
        for (const auto &reading : row.data)
            if (reading.ID == note.lineId && reading.value)
                note.y = *reading.value;
    }
    emit annotationsChanged();
}

} // namespace brenlow

namespace brenlow {

void DataLoggingController::showMsg(const QString &text) { emit messageRequested(text); }

void DataLoggingController::setShowDownloadModal(bool show)
{
    m_showSetupModal = false;
    m_showDownloadModal = show;
    emit changed();
}

void DataLoggingController::startDataInformationTimer(std::function<void()> downloadInformationCallback)
{
    Scheduler &scheduler = Registry::get<Scheduler>();
    scheduler.cancel(m_dataInformationTimer);
    QPointer<DataLoggingController> self(this);
    m_dataInformationTimer = scheduler.every(3000, [self, callback = std::move(downloadInformationCallback)] {
        if (!self)
            return;
        Registry::get<Scheduler>().cancel(self->m_dataInformationTimer);
        self->m_dataInformationTimer = Scheduler::kNoTimer;
        auto &device = DeviceController::to();
        if (callback && device.deviceStatus().experimentsCount != device.experimentsInfo().size())
            callback();
    });
}

void DataLoggingController::setIsOnDownloading(bool on)
{
    m_isOnDownloading = on;
    emit changed();
}

void DataLoggingController::setIsAfterDownload(bool flag)
{
    QPointer<DataLoggingController> self(this);
    Registry::get<Scheduler>().after(0, [self, flag] {
        if (!self)
            return;
        self->m_isAfterDownload = flag;
        emit self->changed();
    });
}

void DataLoggingController::setDefaultActiveLoggingData()
{
    const auto &recorded = DeviceController::to().onlineSensorsId();
    if (recorded.isEmpty())
        return;
    qint64 first = recorded.first();
    if (first == 23 && recorded.contains(24))
        first = 24;
    for (auto &series : m_loggingData) {
        series.isActive = series.id == first;
        series.isBarActive = series.id == first;
    }
    emit loggingDataChanged();
}

void DataLoggingController::setActiveFirstOnlineId()
{
    const auto &recorded = DeviceController::to().onlineSensorsId();
    if (recorded.isEmpty())
        return;
    auto activeRecorded = [&](bool bar) {
        for (const auto &series : m_loggingData)
            if ((bar ? series.isBarActive : series.isActive) && recorded.contains(series.id))
                return true;
        return false;
    };
    const bool line = activeRecorded(false);
    const bool bar = activeRecorded(true);
    if (line && bar)
        return;
    for (auto &series : m_loggingData) {
        if (!line)
            series.isActive = series.id == recorded.first();
        if (!bar)
            series.isBarActive = series.id == recorded.first();
    }
    emit loggingDataChanged();
}

void DataLoggingController::changeRangeOfRelatedSensors()
{
    const auto &recorded = DeviceController::to().onlineSensorsId();
    auto find = [this](qint64 id) -> LoggingData * {
        for (auto &series : m_loggingData)
            if (series.id == id)
                return &series;
        return nullptr;
    };
    for (qint64 voltage : {82, 83}) {
        if (!recorded.contains(voltage))
            continue;
        if (auto *series = find(voltage); series && series->maxY - series->minY < 3)
            series->maxY += 2;
    }
    auto join = [&](qint64 a, qint64 b) {
        LoggingData *first = find(a);
        LoggingData *second = find(b);
        if (!recorded.contains(a) || !recorded.contains(b) || !first || !second || !first->isCalculateRange ||
            !second->isCalculateRange)
            return;
        first->maxY = second->maxY = std::max(first->maxY, second->maxY);
        first->minY = second->minY = std::min(first->minY, second->minY);
    };
    join(82, 83);
    emit loggingDataChanged();
    if (recorded.contains(51) && recorded.contains(30)) {
        QPointer<DataLoggingController> self(this);
        Registry::get<Scheduler>().after(0, [self, join] {
            if (!self)
                return;
            join(51, 30);
            emit self->loggingDataChanged();
        });
    }
}

void DataLoggingController::resetForDownloadExp()
{
    m_loggingChartTitle = QStringLiteral("New experiment");
    DeviceController::to().resetOnlineData();
    m_markAnnotations.clear();
    m_stayMarkAnnotations.clear();
    m_noteAnnotations.clear();
    m_barNoteAnnotations.clear();
    m_lineChartMaximumX = 100;
    m_lineChartMinimumX = 0;
    setIsAfterDownload(true);
    emit annotationsChanged();
    emit loggingDataChanged();
    emit changed();
}

void DataLoggingController::setLineChartMaximumXAccordingSamples(qint64 count)
{
    const double seconds = DeviceController::to().onlineRate().value;
    m_lineChartMaximumX = seconds > 0 ? double(count) * seconds : double(count);
    emit changed();
}

void DataLoggingController::renewChartKeys()
{
    ++m_chartGeneration;
    emit changed();
}

} // namespace brenlow
