#pragma once

#include "core/Registry.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace brenlow {

struct DeviceStatus;
struct OnlineData;
struct UnitConversion;

// The id and unit of one logged series.
struct SeriesUnit {
    qint64 id = 0;
    QString unit;
};

// What the device layer tells the data-logging mode, at the moments its
// presentation must follow: a recording that starts or stops, samples that
// arrive or change, a connection that starts or ends, a status reply, the
// download of a stored experiment, a unit or language change. The data-logging
// mode installs it when the application is built; a run without it has none.
class DataLoggingHooks {
public:
    virtual ~DataLoggingHooks() = default;
    static DataLoggingHooks *find() { return Registry::find<DataLoggingHooks>(); }

    // ---- the recording ----
    // The device entered logging; `title` is the start time.
    virtual void recordingStarted(const QString &title) = 0;
    // The device's mode is anything but logging.
    virtual void recordingNotRunning() = 0;
    // A recording starting from idle emptied the rows: the experiment's
    // annotations and its origin (downloaded, opened) go with them.
    // `recordPressed`: the device took the start Record asked for, so what
    // Record clears (the x ranges, the zoom) goes too.
    virtual void experimentReplacedByRun(bool recordPressed) = 0;
    // At a new connection the device still records the live run on screen,
    // which goes on after its kept rows, its title and annotations included.
    virtual void recordingResumed() = 0;
    // A sample row about to join the device store.
    virtual void sampleAdding(const OnlineData &row) = 0;
    // A live sample row joined the device store.
    virtual void sampleReceived() = 0;
    // The device store's rows and joined columns were emptied.
    virtual void samplesCleared() = 0;
    // A row's edited value, before and after the store holds it.
    virtual void sampleEditing(const OnlineData &record) = 0;
    virtual void sampleEdited() = 0;

    // ---- the connection ----
    // A new connection over either link: the dialogs close and the live chart
    // starts afresh; an experiment with rows keeps its annotations and origin.
    virtual void newConnection() = 0;
    // The connection ended (either link): the dialogs close.
    virtual void connectionEnded() = 0;
    // A connection finished its handshake: the base data is asked for again.
    virtual void deviceReady() = 0;

    // ---- the status reply ----
    virtual QList<SeriesUnit> seriesUnits() const = 0;
    // The device's word that ends a wait or a run (the memory is full, the
    // status never came): shown over whatever page is in sight until read.
    virtual void showMsg(const QString &text) = 0;
    // That word is no longer true: it goes, if it is still shown.
    virtual void withdrawMsg(const QString &text) = 0;
    // Status event "48" while the download dialog lists the stored experiments:
    // a list that does not match the status's count is asked for again, a few
    // times. True when the status reply's handling ends here.
    virtual QCoro::Task<bool> checkExperimentList(DeviceStatus status) = 0;
    virtual bool isOnDownloading() const = 0;
    // The experiment on screen came from a download or a file, as the last
    // change of it set (a Clear's included), without waiting for the page.
    virtual bool isAfterDownload() const = 0;
    virtual void setDefaultActiveLoggingData() = 0;
    virtual void setActiveFirstOnlineId() = 0;

    // ---- the download of a stored experiment ----
    // The device started the transfer asked for: the experiment on screen
    // gives way to it (until then it stays whole).
    virtual void downloadTransferStarted() = 0;
    // All packets are in.
    virtual void downloadGathered() = 0;
    // Before the downloaded rows go into the device store.
    virtual void downloadRowsStarting() = 0;
    virtual void setLoggingChartTitle(const QString &title) = 0;
    // The rows are in the device store.
    virtual void downloadRowsIn(qsizetype rows) = 0;
    // The download is over; its dialog closes.
    virtual void downloadFinished() = 0;
    // The download ended without its rows (the experiment cannot be read, the
    // device stopped answering, the link went): the download flag clears and
    // `message`, when not empty, is shown until read.
    virtual void downloadFailed(const QString &message) = 0;

    // ---- units and language ----
    // A changed temperature or distance unit: series, markers and notes follow
    // (before the device store announces its converted rows)...
    virtual void convertUnits(const UnitConversion &conversion) = 0;
    // ...and the views redraw (after).
    virtual void unitsConverted() = 0;
    // The language changed: every series takes its name and unit in it.
    virtual void relabelSeries() = 0;
};

} // namespace brenlow
