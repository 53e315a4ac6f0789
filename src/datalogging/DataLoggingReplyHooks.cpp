/*
 * Turns events from the device side into changes of the DataLoggingController: recording, samples,
 * connections, downloads and unit changes. installDataLoggingReplyHooks() registers one hooks
 * object, which is then found by the DataLoggingHooks type. The object keeps only a reference to
 * the controller, so the controller has to outlive its use. Most hooks forward at once;
 * checkExperimentList() is a coroutine that pauses between its steps.
 */
#include "DataLoggingReplyHooks.h"

#include "actions/DownloadModal.h"
#include "model/DataLoggingController.h"
#include "model/ZoomPanBehavior.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/DeviceController.h"
#include "device/DeviceSensorTables.h"
#include "device/SendPath.h"
#include "device/UnitConversion.h"
#include "device/UnitLabelRefresh.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/replies/ResponseParser.h"
#include "device/replies/Talvane.h"
#include "protocol/DeviceStatus.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"
#include "settings/UnitHelpers.h"

#include <memory>

namespace brenlow {

namespace {

// The list entries that came while the status handler waited answer the list
// given up on: they go, and the samples and statuses among them are read.
void dropHeldListEntries()
{
    // Uses find(), so without a registered parser there is nothing to drop and no exception.
    if (auto *parser = Registry::find<ResponseParser>())
        parser->dropHeldReplies(Talvane::kExperimentInfoReply);
}

class DataLoggingReplyHooks final : public DataLoggingHooks {
public:
    explicit DataLoggingReplyHooks(DataLoggingController &dataLogging) : m_d(dataLogging) {}

    void recordingStarted(const QString &title) override
    {
        m_d.setLoggingChartTitle(title);
        m_d.setShowSetupModal(false);
        m_d.setIsBarNeedReset(true);
        m_d.setIsDilutionDataActive(false);
    }

    void recordingNotRunning() override
    {
        m_d.setBarIsAfterRun();
        // The flag is off while a recording runs; it is turned on here and in downloadRowsIn().
        m_d.setIsDilutionDataActive(true);
    }

    void experimentReplacedByRun(bool recordPressed) override
    {
        // The annotations go with any run that replaces the experiment; axes, zoom and chart type
        // are touched only when the record button started it.
        forgetAnnotations();
        if (!recordPressed)
            return;
        m_d.resetLineChartMaximumX();
        m_d.resetBarChartMaximumX();
        ZoomPanBehavior::line().reset();
        ZoomPanBehavior::bar().reset();
        // Manual sampling is shown as columns, one a sample.
        if (DeviceController::to().onlineRate().code == QLatin1String("00"))
            m_d.setActiveFunction(QStringLiteral("Bars"));
    }

    // Does the same as recordingStarted() but keeps the chart title, since the run goes on.
    void recordingResumed() override
    {
        m_d.setShowSetupModal(false);
        m_d.setIsBarNeedReset(true);
        m_d.setIsDilutionDataActive(false);
    }

    // Feeds each reading to both the bar and the line items under the row's one sample number, so
    // a row of three readings makes six calls.
    void sampleAdding(const OnlineData &row) override
    {
        for (qsizetype k = 0; k < row.data.size(); ++k) {
            // The ranges read a reading's id and value only.
            SensorData value;
            value.ID = row.data.id(k);
            value.value = row.data.value(k);
            m_d.setBarItemById(value, row.sampleNumber);
            m_d.setLineItemById(value, row.sampleNumber);
        }
    }

    void sampleReceived() override { m_d.changeRangeOfRelatedSensors(); }
    void samplesCleared() override { m_d.resetCoefficientLoggingData(); }
    void sampleEditing(const OnlineData &record) override { m_d.onEditedOnlineDataValue(record); }
    void sampleEdited() override { m_d.setIsBarNeedReset(true); }

    void newConnection() override
    {
        // These two resets happen on every connection; only forgetAnnotations() depends on there
        // being no samples.
        m_d.resetAllModals();
        m_d.resetLineChartMaximumX();
        // An experiment on screen is the user's: a cable changes nothing of it,
        // its markers, notes and regressions included, nor where it came from.
        if (!DeviceController::to().onlineData().isEmpty())
            return;
        forgetAnnotations();
    }

    void connectionEnded() override { m_d.resetAllModals(); }
    void deviceReady() override { m_d.getAgainDeviceBaseData(); }

    QList<SeriesUnit> seriesUnits() const override
    {
        QList<SeriesUnit> units;
        for (const auto &series : m_d.loggingData())
            units.append({series.id, series.unit});
        return units;
    }

    void showMsg(const QString &text) override { m_d.showLastingMsg(text); }
    void withdrawMsg(const QString &text) override { m_d.withdrawMsg(text); }

    // Compares the experiment count in the status with the entries received so far. The result is
    // true only when the list has been given up on; it is false when the dialog is closed, the
    // counts match or the list is asked for again.
    QCoro::Task<bool> checkExperimentList(DeviceStatus status) override
    {
        DeviceController &device = DeviceController::to();
        if (!m_d.showDownloadModal() || status.experimentsCount == device.experimentsInfo().size())
            co_return false;
        Scheduler &scheduler = Registry::get<Scheduler>();
        // Retry counts 0 to 3 ask again, and 4 gives up. The count is not raised in this method,
        // only set back to 0 after giving up.
        if (m_d.downloadListRetryCount() > 3) {
            // Closed before the pause, so a status checked during those 500 ms finds no open
            // dialog and returns false at once.
            m_d.setShowDownloadModal(false);
            // A given-up request is said.
            m_d.showLastingMsg(translate(QStringLiteral("Experiment_list_could_not_be_read")));
            co_await scheduler.delay(500);
            dropHeldListEntries();
            m_d.setDownloadListRetryCount(0);
            // Removes the partial list, so its entries are not counted towards a later one.
            device.clearExperimentsInfo();
            co_return true;
        }
        co_await scheduler.delay(500);
        // The held entries of the old list go before the new request, or they could mix with its
        // answer.
        dropHeldListEntries();
        DownloadModal::askAgainAfterEnd();
        co_return false;
    }

    bool isOnDownloading() const override { return m_d.isOnDownloading(); }
    bool isAfterDownload() const override { return m_d.isAfterDownloadSet(); }
    void setDefaultActiveLoggingData() override { m_d.setDefaultActiveLoggingData(); }
    void setActiveFirstOnlineId() override { m_d.setActiveFirstOnlineId(); }

    void downloadTransferStarted() override
    {
        m_d.clearExp();
        // The title goes with the run it named.
        m_d.setNewExperimentTitle();
    }

    void downloadGathered() override { m_d.renewChartKeys(); }
    void downloadRowsStarting() override { m_d.resetForDownloadExp(); }
    void setLoggingChartTitle(const QString &title) override { m_d.setLoggingChartTitle(title); }

    void downloadRowsIn(qsizetype rows) override
    {
        // Cleared here and in downloadFailed(), so the download state ends on success and failure
        // alike.
        m_d.setIsOnDownloading(false);
        m_d.setIsDilutionDataActive(true);
        m_d.setLineChartMaximumXAccordingSamples(rows);
    }

    void downloadFinished() override
    {
        // Closed already by the user, who may have opened another dialog since.
        if (m_d.showDownloadModal())
            m_d.setShowDownloadModal(false);
    }

    // An empty message ends the download without telling the user anything.
    void downloadFailed(const QString &message) override
    {
        m_d.setIsOnDownloading(false);
        if (!message.isEmpty())
            m_d.showLastingMsg(message);
    }

    // Edits series, markers and notes in place and refreshes nothing; unitsConverted() does the
    // refreshing and so has to come afterwards.
    void convertUnits(const UnitConversion &c) override
    {
        for (auto &series : m_d.loggingDataRef()) {
            // A series that neither test matches keeps its unit.
            if (c.converts(series.id))
                series.unit = c.label;
            else if (c.relabelOnly(series.id))
                series.unit = c.relabelLabel;
        }
        // Markers and notes sit on sample values: they are converted exactly
        // when the values are (speed values keep their numbers, so do their marks).
        const qint64 active = m_d.getActiveLoggingData().id;
        // All markers are treated as belonging to the active series, whereas each note is matched
        // by its own lineId.
        if (c.converts(active)) {
            for (auto &marker : m_d.markAnnotationsRef()) {
                // With c.unchanged set and a label "B", a marker already in "B" keeps its y, while
                // one still in "A" is converted. This check stops a value from being converted
                // twice.
                if (!(c.unchanged && marker.unit == c.label))
                    marker.y = Helpers::roundTo2(c.convert(marker.y));
                marker.unit = c.label;
            }
        } else if (c.relabelOnly(active)) {
            for (auto &marker : m_d.markAnnotationsRef())
                marker.unit = c.relabelLabel;
        }
        // Notes are not compared by unit as markers are, so c.unchanged skips them all.
        if (!c.unchanged) {
            // Pointers to both lists, so the loop changes the notes themselves and not copies.
            for (auto *notes : {&m_d.noteAnnotationsRef(), &m_d.barNoteAnnotationsRef()})
                for (auto &note : *notes)
                    if (c.converts(note.lineId))
                        note.y = Helpers::roundTo2(c.convert(note.y));
        }
    }

    void unitsConverted() override
    {
        m_d.refreshLoggingData();
        m_d.refreshAnnotations();
    }

    // Looks up names and units afresh from the series ids, leaves the values alone and, unlike
    // convertUnits(), refreshes by itself.
    void relabelSeries() override
    {
        for (auto &series : m_d.loggingDataRef()) {
            series.name = Helpers::columnDisplayName(series.id);
            series.unit = Helpers::getSensorUnitBySensorId_coefficient(series.id);
        }
        m_d.refreshLoggingData();
    }

private:
    // What belongs to the rows, once they are gone: markers, notes, regressions
    // and where the rows came from.
    void forgetAnnotations()
    {
        m_d.resetBarNoteAnnotations();
        m_d.resetNoteAnnotations();
        m_d.resetRegressionList();
        // From here on isAfterDownload() answers false, as the downloaded rows are gone.
        m_d.setIsAfterDownload(false);
        m_d.resetMarkAnnotations();
        m_d.resetStayMarkAnnotations();
        m_d.setMarkBarAnnotation(CropData::empty());
    }

    DataLoggingController &m_d;
};

} // namespace

void installDataLoggingReplyHooks(DataLoggingController &dataLogging)
{
    // The explicit template argument registers the object under the interface, since Registry
    // looks up the exact type. A second call on the same registry throws std::logic_error.
    Registry::put<DataLoggingHooks>(std::make_unique<DataLoggingReplyHooks>(dataLogging));
}

} // namespace brenlow
