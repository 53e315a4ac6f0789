#pragma once

#include "ExperimentRecords.h"
#include "SeriesController.h"

#include "datalogging/file/DataLoggingFileHalf.h"

#include "protocol/OnlineData.h"
#include "protocol/SensorData.h"

#include "core/MessageKind.h"
#include "core/Scheduler.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace brenlow {

// The state of the data-logging mode except the samples themselves, which live
// in the device store: the display settings of every series, which series each
// chart shows, the display kind, the x ranges, the annotation lists, the tool
// modes, the dialog flags and the flags that make the charts rebuild.
//
// Change convention: a setter of one field writes it and then emits changed()
// (the controller's "update"); operations that edit entries of a list in place
// end with that list's own signal (its "refresh"). Setters that the charts call
// while they are being built act one turn of the event loop later ("deferred").
//
// The implementation is split by responsibility: series and selection here,
// the recording run (DataLoggingRun.cpp), the annotation store
// (DataLoggingAnnotations.cpp), the dialog flags (DataLoggingDialogs.cpp) and the
// stored-experiment download (DataLoggingDownload.cpp).
class DataLoggingController : public QObject {
    Q_OBJECT
public:
    explicit DataLoggingController(QObject *parent = nullptr);
    ~DataLoggingController() override;
    static DataLoggingController &to();

    // Seconds between samples of the rate codes "00" (manual) to "08".
    static std::optional<double> secondsPerSample(const QString &rateCode);

    // ---- series list and selection ------------------------------------------------
    const QList<LoggingData> &loggingData() const { return m_loggingData; }
    QList<LoggingData> &loggingDataRef() { return m_loggingData; }
    void setLoggingData(const QList<LoggingData> &series);
    // The first line-active (bar-active) series, else the placeholder series.
    LoggingData getActiveLoggingData() const;
    LoggingData getBarActiveLoggingData() const;
    // The 14 default series, freshly built with the connected device's units.
    static QList<LoggingData> getDefaultLoggingDataArray();
    void setDefaultLoggingDataArray();
    // The default series and the active ones when the list lacks them.
    void initLoggingData();
    // The first sensor of the run becomes line- and bar-active (heart rate 24 in
    // place of pulse 23 when both run); nothing while the run has no sensor.
    void setDefaultActiveLoggingData();
    // Repairs a line- or bar-active choice that the run no longer holds.
    void setActiveFirstOnlineId();
    // Makes the series line-active (and visible); the line markers move onto it.
    void setActiveLoggingDataById(qint64 id);
    // Makes the series bar-active; a change of series clears the column marker.
    void setBarActiveLoggingDataById(qint64 id);
    // Drops the series of joined experiments (ids above 10000).
    void resetCoefficientLoggingData();
    std::optional<qint64> seriesActiveDataYIndex() const { return m_seriesActiveDataYIndex; }
    std::optional<qint64> seriesActiveControllerIndex() const { return m_seriesActiveControllerIndex; }
    // Deferred.
    void setSeriesActiveDataYIndex(qint64 index);
    void setSeriesActiveControllerIndex(qint64 index);
    // The line chart's handle of the line-active series.
    const QList<std::shared_ptr<SeriesController>> &seriesControllers() const { return m_seriesControllers; }
    // Deferred: the list then holds only this handle.
    void addSeriesControllers(std::shared_ptr<SeriesController> handle);
    // Computed sensors: nothing fills the list; it is refreshed after a file opens.
    const QList<ComputationalSensor> &computationalSensors() const { return m_computationalSensors; }

    // Display kind: "Line", "Bars" or "Table".
    const QString &activeFunction() const { return m_activeFunction; }
    void setActiveFunction(const QString &kind);

    // Per-series settings, found by sensor id (nothing for an unknown id).
    void setColorLoggingDataById(qint64 id, const QString &colour);
    void setLineChartColorByName(qint64 id, const QString &colour);
    void setBarChartColorByName(qint64 id, const QString &colour);
    void setVisibleLoggingDataById(qint64 id);
    void setPointLoggingDataById(qint64 id);

    // ---- flags ------------------------------------------------------------------
    const QString &forceSamplesMode() const { return m_forceSamplesMode; }
    void setForceSamplesMode(const QString &unit);
    double rangeSplineAfterZoom() const { return m_rangeSplineAfterZoom; }
    void setRangeSplineAfterZoom(double span);
    double rangeBarAfterZoom() const { return m_rangeBarAfterZoom; }
    void setRangeBarAfterZoom(double span);
    bool resetBarZoomNeed() const { return m_resetBarZoomNeed; }
    void setResetBarZoomNeed(bool flag);
    bool resetSplineZoomNeed() const { return m_resetSplineZoomNeed; }
    bool isBarNeedReset() const { return m_isBarNeedReset; }
    void setIsBarNeedReset(bool flag); // deferred
    // The same at once, for the steps after a file opens.
    void setIsBarNeedResetNow(bool flag);
    bool isSplineNeedReset() const { return m_isSplineNeedReset; }
    void setIsSplineNeedReset(bool flag); // deferred
    bool isAfterDownload() const { return m_isAfterDownload; }
    // Deferred: the shown samples came from a download or a file.
    void setIsAfterDownload(bool flag);
    // The same flag as last set, ahead of its deferred write: what the device
    // store weighs a status against. A Clear asks a run waiting aside for its
    // status at once, and the answer may be read before the page's flag
    // follows: it must find the downloaded experiment gone.
    bool isAfterDownloadSet() const { return m_isAfterDownloadSet; }
    bool isDilutionDataActive() const { return m_isDilutionDataActive; }
    void setIsDilutionDataActive(bool flag);
    bool isOnDownloading() const { return m_isOnDownloading; }
    void setIsOnDownloading(bool on);
    // Sets the flag telling only its own observers (isOnDownloadingChanged),
    // not the controller-wide changed().
    void setIsOnDownloadingValue(bool on);
    bool barIsAfterRun() const { return m_barIsAfterRun; }
    void setBarIsAfterRun();
    const QList<LineActivePoints> &lineActivePointsWithPixel() const { return m_lineActivePointsWithPixel; }
    void setLineActivePointsWithPixel(const QList<LineActivePoints> &points);
    bool isAfterBarDownload() const { return m_isAfterBarDownload; }
    // True for one second from the first call; a call within that second does not extend it.
    void setIsAfterBarDownload();
    bool splineTouchAllowed() const { return m_splineTouchAllowed; }
    // False for 600 ms from the first call; a call within that time does not extend it.
    void setSplineTouchAllowed();
    bool isCroped() const { return m_isCroped; }

    // ---- time units ---------------------------------------------------------------
    // "second", "minute" or "hour" for n samples at the run's rate (or the forced
    // unit); "" for an unknown rate code.
    QString samplesMode(qint64 n) const;
    // x converted into the unit chosen for x itself (truncated to whole samples).
    double convertNumBySamplesMode(double x) const;
    // x converted into the unit chosen for n samples.
    double convertXBySamplesMode(double n, double x) const;
    // The translated label of the unit chosen for n samples.
    QString samplesModeLabel(qint64 n) const;
    // "Time [unit]" for n samples.
    QString localizedTimeAxisTitle(qint64 n) const;

    // ---- experiment file --------------------------------------------------------
    // The "dataLoggingController" half to write: lists as prepared JSON arrays,
    // the rest as plain values. Empty (error set) when a value has no JSON form.
    std::optional<JsonObject> getDataToFile(Json::WriteError *error = nullptr) const;
    // Reads a half into a staging record, changing nothing. Prediction rows are
    // read against the catalogue and column ids of their own file. Throws
    // FormatError at the first fault.
    static DataLoggingFileHalf readFileHalf(const nlohmann::ordered_json &half, const QList<SensorData> &catalogue,
                                            const QList<qint64> &columns);
    // Applies a read half over a fresh default series table; each list is
    // notified once, then the controller.
    void commitFileHalf(DataLoggingFileHalf staged);
    // Both steps, the predictions read against the device store as it stands.
    void getDataFromFile(const nlohmann::ordered_json &half);
    // The series and annotations of a second experiment on its joined column ids
    // (base id -> joined id); entries of other sensors are skipped. Throws FormatError.
    static JoinedAnnotations readJoinedAnnotations(const nlohmann::ordered_json &half,
                                                   const QHash<qint64, qint64> &joinedIds);
    void commitJoinedAnnotations(JoinedAnnotations joined);

    // ---- recording run ----------------------------------------------------------
    // The base-data poll: every 500 ms until the device's sensor ids and values
    // are known, then the default series. A new poll replaces a running one.
    void getAgainDeviceBaseData();
    void stopTimer();
    bool isBaseDataPollRunning() const;
    // Sends the recording set-up of the run's sensors, rate and samples, then
    // clears the experiment.
    QCoro::Task<> callSetupCommand();
    // Predictions, samples, markers, notes and regressions gone; series, title
    // and display kind kept.
    void clearExp();
    // Prepares the page for a downloaded experiment.
    void resetForDownloadExp();
    // Widen the automatic y range of the reading's series so that it holds the value.
    void setLineItemById(const SensorData &reading, qint64 sampleNumber);
    void setBarItemById(const SensorData &reading, qint64 sampleNumber);
    // Keeps the voltage ranges open and joins the ranges of 82/83 and 51/30.
    void changeRangeOfRelatedSensors();
    // Manual y ranges of the line-active and bar-active series.
    void setActiveLineMin(double v);
    void setActiveLineMax(double v);
    void setActiveLineCalculateRange(bool flag);
    void setActiveBarMin(double v);
    void setActiveBarMax(double v);
    void setActiveBarCalculateRange(bool flag);
    // Keeps the line chart's x maximum one growth step ahead of x samples.
    void setLineChartMaximumX(double x, bool isProblematicNumber = false);
    // The line chart's x maximum for a downloaded experiment of `count` rows.
    void setLineChartMaximumXAccordingSamples(double count);
    // Deferred: the column chart's x maximum for `count` columns.
    void setBarChartMaximumX(double count);
    void resetLineChartMaximumX();
    void resetBarChartMaximumX();
    // The crop tool's x range.
    void setLineMinMaxX(double min, double max);
    double lineChartMaximumX() const { return m_lineChartMaximumX; }
    double lineChartMinimumX() const { return m_lineChartMinimumX; }
    double barChartMaximumX() const { return m_barChartMaximumX; }
    double barChartMinimumX() const { return m_barChartMinimumX; }
    // Both charts are rebuilt from scratch when this number changes.
    int chartGeneration() const { return m_chartGeneration; }
    void renewChartKeys();

    // ---- annotation store -------------------------------------------------------
    const QList<CropData> &markAnnotations() const { return m_markAnnotations; }
    QList<CropData> &markAnnotationsRef() { return m_markAnnotations; }
    const QList<CropData> &stayMarkAnnotations() const { return m_stayMarkAnnotations; }
    QList<CropData> &stayMarkAnnotationsRef() { return m_stayMarkAnnotations; }
    const QList<NoteData> &noteAnnotations() const { return m_noteAnnotations; }
    QList<NoteData> &noteAnnotationsRef() { return m_noteAnnotations; }
    const QList<NoteData> &barNoteAnnotations() const { return m_barNoteAnnotations; }
    QList<NoteData> &barNoteAnnotationsRef() { return m_barNoteAnnotations; }
    const QList<Regression> &regressionList() const { return m_regressionList; }
    const QList<OnlineData> &predictionData() const { return m_predictionData; }
    const CropData &markBarAnnotation() const { return m_markBarAnnotation; }

    // Appends unless the list's first marker has the same x.
    void addMarkAnnotations(const CropData &marker);
    void editMarkAnnotations(const CropData &marker); // deferred; by id
    void removeMarkerItem(qint64 id);
    // Moves the marker to the locked markers (numbered by their count).
    void lockMarkerItem(qint64 id);
    void addStayMarkAnnotations(const CropData &marker);
    void removeStayMarkerItem(qint64 id);
    void resetMarkAnnotations();
    void resetStayMarkAnnotations();
    void setMarkBarAnnotation(const CropData &marker);
    void AddNoteAnnotations(const NoteData &note);
    void EditNoteAnnotations(const NoteData &note); // deferred; by id
    void removeNoteAnnotationsById(qint64 id);
    void resetNoteAnnotations();
    void AddBarNoteAnnotations(const NoteData &note);
    void EditBarNoteAnnotations(const NoteData &note); // deferred; by id
    void removeBarNoteAnnotationsById(qint64 id);
    void resetBarNoteAnnotations();
    void addRegressionList(const Regression &regression);
    void removeRegressionItem(qint64 id);
    void removeRegressionByLineId(qint64 lineId);
    void resetRegressionList();
    // Keeps the predictions sorted by sample number, one row per sample number.
    void addPredictionData(const OnlineData &row);
    void resetPredictionData();
    bool predictionEditActive() const { return m_predictionEditActive; }
    // Toggles the prediction mode; switching it on clears the experiment.
    void setPredictionEditActive();
    void setPredictionEditActiveToFalse();
    bool showPredictionCoordinates() const;
    bool markActive() const { return m_markActive; }
    bool noteActive() const { return m_noteActive; }
    bool markBarActive() const { return m_markBarActive; }
    bool barNoteActive() const { return m_barNoteActive; }
    // The two pairs of tool modes exclude each other: switching one on switches its partner off.
    void setMarkActive(bool on);
    void setNoteActive(bool on);
    void setMarkBarActive(bool on);
    void setBarNoteActive(bool on);
    bool splitLineActive() const { return m_splitLineActive; }
    bool splitBarActive() const { return m_splitBarActive; }
    void setSplitLineActive();
    void setSplitBarActive();
    const QString &loggingChartTitle() const { return m_loggingChartTitle; }
    void setLoggingChartTitle(const QString &title);
    // The title of an experiment with no name of its own, in the language shown.
    void setNewExperimentTitle();
    // Whether the title is that one, in any language.
    bool hasNewExperimentTitle() const;
    // On entering the page: an experiment on it keeps its own title (a run's
    // start, a file's, the user's); any other title becomes the new
    // experiment's, in the language shown.
    void renewTitleOnEntry();
    double smoothSize() const { return m_smoothSize; }
    void setSmoothSize(double size);
    // Moves the column-chart notes of an edited row to its new values.
    void onEditedOnlineDataValue(const OnlineData &row);

    // Set when the display kind changes to "Bars"; consumed by setMarkBarAnnotation.
    bool isBarViewEntered = false;

    // ---- dialog flags (at most one dialog open) ---------------------------------
    bool showSetupModal() const { return m_showSetupModal; }
    bool showLegendModal() const { return m_showLegendModal; }
    bool showLineRangeYModal() const { return m_showLineRangeYModal; }
    bool showBarRangeYModal() const { return m_showBarRangeYModal; }
    bool showLineColorModal() const { return m_showLineColorModal; }
    bool showBarColorModal() const { return m_showBarColorModal; }
    bool showTitleModal() const { return m_showTitleModal; }
    bool showDownloadModal() const { return m_showDownloadModal; }
    bool showAverageDataModal() const { return m_showAverageDataModal; }
    const ShowLineNoteModal &showLineNoteModal() const { return m_showLineNoteModal; }
    const ShowLineNoteModal &showBarNoteModal() const { return m_showBarNoteModal; }
    const ShowRegressionModal &showRegressionModal() const { return m_showRegressionModal; }
    const ShowMarkerModal &showMarkerModal() const { return m_showMarkerModal; }
    const ShowMarkerModal &showStayMarkerModal() const { return m_showStayMarkerModal; }
    const ShowMarkerModal &showMarkerBarModal() const { return m_showMarkerBarModal; }
    // Each setter closes every other dialog, then sets its own.
    void setShowSetupModal(bool show);
    void setShowLegendModal(bool show);
    void setShowLineRangeYModal(bool show);
    void setShowBarRangeYModal(bool show);
    void setShowTitleModal(bool show);
    void setShowDownloadModal(bool show);
    void setShowAverageDataModal(bool show);
    void setShowLineNoteModal(qint64 id, bool show);
    void setShowBarNoteModal(qint64 id, bool show);
    void setShowRegressionModal(qint64 id, bool show);
    void setShowMarkerModal(qint64 id, bool show);
    void setShowStayMarkerModal(qint64 id, bool show);
    // Stores the record (id, not shown): it closes every dialog.
    void setShowMarkerBarModal(qint64 id);
    // Closes every dialog, both colour dialogs included.
    void setShowLineColorModal();
    void resetAllModals();

    // ---- stored-experiment download ---------------------------------------------
    const QString &downloadExpNum() const { return m_downloadExpNum; }
    void setDownloadExpNum(const QString &number);
    qint64 downloadGridIndex() const { return m_downloadGridIndex; }
    void setDownloadGridIndex(qint64 index);
    bool isOnRemoveDownload() const { return m_isOnRemoveDownload; }
    void setIsOnRemoveDownload(bool on);
    // Resends of the stored-experiment list request since the last give-up.
    int downloadListRetryCount() const { return m_downloadListRetryCount; }
    void setDownloadListRetryCount(int count) { m_downloadListRetryCount = count; }
    // The list asked for at the dialog's opening did not come whole, nor after
    // its one resend: the dialog says so and offers to ask again.
    bool downloadListFailed() const { return m_downloadListFailed; }
    void setDownloadListFailed(bool failed);
    // The dialog asked the device for its list now: the list held from before
    // counts no more.
    void setDownloadListAsked();
    bool downloadListAsked() const { return m_downloadListAskedAt.has_value(); }
    // The list held is the one the device gave since the dialog last asked for
    // it, whole: a status reply read after that request counts as many
    // experiments as it holds. Only such a list is shown, and only on it do
    // Clear last and Clear all act.
    bool downloadListRead() const;
    // The download under way, if any, ends without its rows: the device is told
    // to end its transfer and nothing of it reaches the page. `message` ("" for
    // none) says so: only the user's own end of it goes unsaid.
    void endDownload(const QString &message = QString());
    // The user closes the download dialog (its close button, Escape): a
    // download under way ends without a word, the user ended it.
    void closeDownloadModal();
    // One tick, 3 s from now: when the list is still not read, calls the
    // callback. The dialog's going cancels it.
    void startDataInformationTimer(std::function<void()> downloadInformationCallback = {});
    void stopDataInformationTimer();
    bool isDataInformationTimerRunning() const;

    // A short message at the bottom of the page, shown as it is (not translated).
    void showMsg(const QString &text, double maxWidth = 0);
    // A message that ends a wait the user may not be watching (the device or
    // an experiment could not be read, a download cut off): shown as it is
    // over whatever page is in sight, until it has been read (MessageKind).
    void showLastingMsg(const QString &text);
    // A message that is no longer true goes, wherever it is still shown.
    void withdrawMsg(const QString &text) { emit messageWithdrawn(text); }
    // How wide at most the message of a failed action (a file, a download) is:
    // a sentence, where the default width fits a word or two.
    static constexpr double kFailureMessageWidth = 520;

    // Observers of the lists of series and annotations.
    void refreshLoggingData() { emit loggingDataChanged(); }
    void refreshAnnotations() { emit annotationsChanged(); }
    void update() { emit changed(); }

signals:
    void changed();
    void isOnDownloadingChanged(bool on);
    // maxWidth counts for a brief message only.
    void messageRequested(const QString &text, double maxWidth, MessageKind kind);
    void messageWithdrawn(const QString &text);
    void loggingDataChanged();
    // Markers, locked markers, notes, column notes, regressions and predictions.
    void annotationsChanged();
    void computationalSensorsChanged();

private:
    LoggingData *findSeries(qint64 id);
    // Runs fn on the next turn of the event loop, while this controller lives.
    void defer(std::function<void(DataLoggingController &)> fn);
    // Closes every dialog; true when the download dialog was open.
    bool closeAllModals();
    void modalsChanged(bool downloadWasShown);
    QCoro::Task<> baseDataTick();
    void growLineChartMaximumX(double x, bool force, Scheduler::TimerId timer);

    QString m_activeFunction = QStringLiteral("Line");
    bool m_showSetupModal = false;
    bool m_showLegendModal = false;
    bool m_splineTouchAllowed = true;
    QString m_forceSamplesMode;
    double m_rangeSplineAfterZoom = 0;
    double m_rangeBarAfterZoom = 0;
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    Scheduler::TimerId m_dataInformationTimer = Scheduler::kNoTimer;
    bool m_showLineRangeYModal = false;
    bool m_showLineColorModal = false;
    bool m_showTitleModal = false;
    ShowLineNoteModal m_showLineNoteModal;
    bool m_resetBarZoomNeed = false;
    bool m_resetSplineZoomNeed = false;
    QList<LoggingData> m_loggingData;
    QString m_loggingChartTitle = QStringLiteral("New experiment");
    double m_lineChartMaximumX = 100;
    double m_lineChartMinimumX = 0;
    bool m_isCroped = false;
    bool m_noteActive = false;
    QList<CropData> m_markAnnotations;
    QList<CropData> m_stayMarkAnnotations;
    QList<NoteData> m_noteAnnotations;
    std::optional<qint64> m_seriesActiveControllerIndex;
    std::optional<qint64> m_seriesActiveDataYIndex;
    QList<std::shared_ptr<SeriesController>> m_seriesControllers;
    QList<LineActivePoints> m_lineActivePointsWithPixel;
    bool m_markActive = false;
    bool m_isBarNeedReset = false;
    bool m_isSplineNeedReset = false;
    bool m_isAfterDownload = false;
    bool m_isAfterDownloadSet = false;
    bool m_isAfterBarDownload = false;
    bool m_showBarRangeYModal = false;
    bool m_showBarColorModal = false;
    ShowLineNoteModal m_showBarNoteModal;
    double m_barChartMaximumX = 10;
    double m_barChartMinimumX = 0;
    bool m_barNoteActive = false;
    QList<NoteData> m_barNoteAnnotations;
    QList<Regression> m_regressionList;
    bool m_showDownloadModal = false;
    bool m_isOnRemoveDownload = false;
    QString m_downloadExpNum;
    qint64 m_downloadGridIndex = -1;
    bool m_isOnDownloading = false;
    bool m_showAverageDataModal = false;
    double m_smoothSize = 3;
    ShowRegressionModal m_showRegressionModal;
    bool m_isDilutionDataActive = false;
    ShowMarkerModal m_showMarkerModal;
    ShowMarkerModal m_showStayMarkerModal;
    ShowMarkerModal m_showMarkerBarModal;
    CropData m_markBarAnnotation;
    bool m_markBarActive = false;
    bool m_barIsAfterRun = false;
    bool m_splitLineActive = false;
    bool m_splitBarActive = false;
    bool m_predictionEditActive = false;
    QList<OnlineData> m_predictionData;
    QList<ComputationalSensor> m_computationalSensors;

    int m_downloadListRetryCount = 0;
    bool m_downloadListFailed = false;
    // The device's status replies read when the list was last asked for; none
    // while the dialog has not asked (closed).
    std::optional<quint64> m_downloadListAskedAt;
    int m_chartGeneration = 0;
    // The fast-rate growth of the line chart's x maximum (one timer, latest target).
    Scheduler::TimerId m_growthTimer = Scheduler::kNoTimer;
    double m_growthTarget = 0;
    bool m_growthForced = false;
};

namespace Helpers {
// Line colour of the first data-logging series of that id; "#000000" when none.
QString getBarSensingColorById(qint64 id);
} // namespace Helpers

} // namespace brenlow
