#pragma once

#include "ExperimentRecords.h"

#include "protocol/OnlineData.h"
#include "protocol/SensorData.h"

#include "core/Scheduler.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>

namespace brenlow {

// The state of the data-logging mode except the samples themselves, which live
// in the device store.
class DataLoggingController : public QObject {
    Q_OBJECT
public:
    explicit DataLoggingController(QObject *parent = nullptr);
    static DataLoggingController &to();

    const QList<LoggingData> &loggingData() const { return m_loggingData; }
    QList<LoggingData> &loggingDataRef() { return m_loggingData; }
    const QList<CropData> &markAnnotations() const { return m_markAnnotations; }
    QList<CropData> &markAnnotationsRef() { return m_markAnnotations; }
    const QList<CropData> &stayMarkAnnotations() const { return m_stayMarkAnnotations; }
    QList<CropData> &stayMarkAnnotationsRef() { return m_stayMarkAnnotations; }
    const QList<NoteData> &noteAnnotations() const { return m_noteAnnotations; }
    QList<NoteData> &noteAnnotationsRef() { return m_noteAnnotations; }
    const QList<NoteData> &barNoteAnnotations() const { return m_barNoteAnnotations; }
    QList<NoteData> &barNoteAnnotationsRef() { return m_barNoteAnnotations; }
    const QString &loggingChartTitle() const { return m_loggingChartTitle; }
    bool showSetupModal() const { return m_showSetupModal; }
    bool isBarNeedReset() const { return m_isBarNeedReset; }
    bool isDilutionDataActive() const { return m_isDilutionDataActive; }
    bool barIsAfterRun() const { return m_barIsAfterRun; }

    void setLoggingData(const QList<LoggingData> &series);
    // The first line-active series, else the empty series.
    LoggingData getActiveLoggingData() const;
    void setLoggingChartTitle(const QString &title);
    void setShowSetupModal(bool show);
    // Deferred to the next turn of the event loop: charts call it while they build.
    void setIsBarNeedReset(bool flag);
    void setIsDilutionDataActive(bool flag);
    void setBarIsAfterRun();

    // Widen the automatic y range of the reading's series so that it holds the value.
    void setLineItemById(const SensorData &reading, qint64 sampleNumber);
    void setBarItemById(const SensorData &reading, qint64 sampleNumber);
    // Drops the series of joined experiments (ids above 10000).
    void resetCoefficientLoggingData();
    // Moves the column-chart notes of an edited row to its new values.
    void onEditedOnlineDataValue(const OnlineData &row);

    // A short message at the bottom of the page (shown as it is, not translated).
    void showMsg(const QString &text);
    bool showDownloadModal() const { return m_showDownloadModal; }
    // Shows or hides the download dialog, closing every other dialog of the page.
    void setShowDownloadModal(bool show);
    // Retries of the stored-experiment list request.
    int downloadListRetryCount() const { return m_downloadListRetryCount; }
    void setDownloadListRetryCount(int count) { m_downloadListRetryCount = count; }
    // After 3 s: when the device's count of stored experiments differs from the
    // list, calls the callback.
    void startDataInformationTimer(std::function<void()> downloadInformationCallback = {});
    bool isOnDownloading() const { return m_isOnDownloading; }
    void setIsOnDownloading(bool on);
    bool isAfterDownload() const { return m_isAfterDownload; }
    // Deferred: the shown samples came from a download or a file.
    void setIsAfterDownload(bool flag);
    // The first recorded sensor's series becomes line- and bar-active (24 over 23).
    void setDefaultActiveLoggingData();
    // When no series is active or its sensor is not recorded, the first recorded one becomes active.
    void setActiveFirstOnlineId();
    // Keeps the voltage ranges open and joins the ranges of 82/83 and 51/30.
    void changeRangeOfRelatedSensors();
    // Prepares the page for a downloaded experiment.
    void resetForDownloadExp();
    // The line chart's x maximum from a sample count and the rate.
    void setLineChartMaximumXAccordingSamples(qint64 count);
    double lineChartMaximumX() const { return m_lineChartMaximumX; }
    double lineChartMinimumX() const { return m_lineChartMinimumX; }
    // Both charts are rebuilt from scratch when this number changes.
    int chartGeneration() const { return m_chartGeneration; }
    void renewChartKeys();

    // ---- what a device connection resets ----
    // Closes every dialog and overlay of the page.
    void resetAllModals();
    // The line chart's x range back to 0 to 100.
    void resetLineChartMaximumX();
    void resetNoteAnnotations();
    void resetBarNoteAnnotations();
    void resetMarkAnnotations();
    void resetStayMarkAnnotations();
    const CropData &markBarAnnotation() const { return m_markBarAnnotation; }
    // CropData::empty() clears the column-chart marker.
    void setMarkBarAnnotation(const CropData &marker);

    // The base-data poll: every 500 ms until the device's sensor ids and sensor
    // list are both known, asks for what is missing (and for the status). A new
    // call replaces a poll that is still running.
    void getAgainDeviceBaseData();
    void stopTimer();
    bool isBaseDataPollRunning() const;

    // Observers of the lists of series and annotations.
    void refreshLoggingData() { emit loggingDataChanged(); }
    void refreshAnnotations() { emit annotationsChanged(); }

signals:
    void changed();
    void messageRequested(const QString &text);
    void loggingDataChanged();
    void annotationsChanged();

private:
    QCoro::Task<> baseDataTick();

    QList<LoggingData> m_loggingData;
    QList<CropData> m_markAnnotations;
    QList<CropData> m_stayMarkAnnotations;
    QList<NoteData> m_noteAnnotations;
    QList<NoteData> m_barNoteAnnotations;
    QString m_loggingChartTitle = QStringLiteral("New experiment");
    bool m_showSetupModal = false;
    bool m_isBarNeedReset = false;
    bool m_isDilutionDataActive = false;
    bool m_barIsAfterRun = false;
    bool m_showDownloadModal = false;
    int m_downloadListRetryCount = 0;
    bool m_isOnDownloading = false;
    bool m_isAfterDownload = false;
    double m_lineChartMaximumX = 100;
    double m_lineChartMinimumX = 0;
    int m_chartGeneration = 0;
    Scheduler::TimerId m_dataInformationTimer = Scheduler::kNoTimer;
    CropData m_markBarAnnotation;
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
};

} // namespace brenlow
