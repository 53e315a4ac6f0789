#pragma once

#include "core/Scheduler.h"
#include "protocol/DeviceStatus.h"
#include "protocol/ExperimentInformation.h"
#include "protocol/OnlineData.h"
#include "protocol/Rate.h"
#include "protocol/SensorData.h"

#include "core/Json.h"
#include "DeviceFileHalf.h"
#include "DeviceRun.h"
#include "LostSamples.h"
#include "RunStatusWatch.h"
#include "RunWords.h"
#include "StartBelief.h"
#include "RequestQueue.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace brenlow {

// The one store of what the application knows about the device it talks to:
// the connection, the last status reply, the sensors and their latest values,
// the columns and rows of the current recording (or downloaded or opened
// experiment), the experiments stored in the device, the animation memory map,
// the Bluetooth connection flags and the response-timer state.
//
// Every field is observable: its own signal, and changed() for the operations
// that notify the controller as a whole. Clearing operations reset the existing
// fields in place, so observers always see the change.
class DeviceController : public QObject {
    Q_OBJECT
public:
    static constexpr int kBleHandshakeWatchdogMs = 4000;

    explicit DeviceController(QObject *parent = nullptr);
    ~DeviceController() override;

    // The registered instance.
    // The last thumbnail request, kept so that the response timer can send it again.
    QString thumbnailCommand;
    // The ASCII flag of the last Bluetooth write built for a new-firmware device.
    bool lastCodingIsAscii = false;

    static DeviceController &to();

    // Column ids of joined experiments: above 9999, a five-digit join number
    // (10000 + n) followed by the real sensor id in decimal.
    static qint64 idCoefficient_getRealId(qint64 id);
    static qint64 idCoefficient_getCoefficient(qint64 id);
    static QString idCoefficient_getDisplayName(qint64 id);
    // True when the text holds a character outside 0-9, a-f and A-F.
    static bool isNotHex(const QString &text);

    const QString &deviceId() const { return m_deviceId; }
    const QString &deviceName() const { return m_deviceName; }
    const QString &connectionType() const { return m_connectionType; }
    const QString &devType() const { return m_devType; }
    const QString &snNumber() const { return m_snNumber; }
    const DeviceStatus &deviceStatus() const { return m_deviceStatus; }
    const QList<qint64> &sensorsId() const { return m_sensorsId; }
    const QList<SensorData> &sensorsData() const { return m_sensorsData; }
    QList<SensorData> &sensorsDataRef() { return m_sensorsData; }
    // The catalogue of the experiment on screen: what its file is written with
    // and its rows are read against. It is `sensorsData` until other sensors
    // take the device's place under an experiment with rows (placeholder
    // sensors, a new connection): then it is the list as it was, kept until
    // the experiment is replaced (its rows emptied, a file opened, a recording
    // set up from the device's sensors).
    const QList<SensorData> &onlineSensorsData() const { return m_keptSensorsData ? *m_keptSensorsData : m_sensorsData; }
    // That kept list, when there is one (unit and language changes relabel it too).
    QList<SensorData> *keptSensorsDataRef() { return m_keptSensorsData ? &*m_keptSensorsData : nullptr; }
    const QList<OnlineData> &onlineData() const { return m_onlineData; }
    QList<OnlineData> &onlineDataRef() { return m_onlineData; }
    const QList<qint64> &onlineSensorsId() const { return m_onlineSensorsId; }
    const QString &onlineSensorsCode() const { return m_onlineSensorsCode; }
    const Rate &onlineRate() const { return m_onlineRate; }
    qint64 onlineSamples() const { return m_onlineSamples; }
    // A recording set-up this connection told the device (the set-up dialog's
    // choices, Record). Until a status reports it, or for kSetupToldBoundMs at
    // most, a status that reports another one while nothing records is older
    // than the choice (the answer to an earlier set-up, a poll on its way
    // before the last choice) and changes nothing of it. After that the
    // device's statuses are followed again, so a set-up changed on the device
    // itself, or one it refused or clipped, is what the dialog shows.
    static constexpr int kSetupToldBoundMs = 3000;
    void setSetupTold(const QList<qint64> &run, const QString &rateCode, qint64 samples);
    // Whether the set-up a status reports is older than the one told; a
    // status that reports the told set-up ends the wait.
    bool statusSetupIsOlder(const DeviceStatus &status);
    const QList<ExperimentInformation> &experimentsInfo() const { return m_experimentsInfo; }
    const QString &mainMode() const { return m_mainMode; }
    int downloadPercentage() const { return m_downloadPercentage; }
    const QString &infoAnimationsMemory() const { return m_infoAnimationsMemory; }
    const QString &stopExperimentMsg() const { return m_stopExperimentMsg; }
    bool isConnecting() const { return m_isConnecting; }
    bool isConnectingBleWhenFailed() const { return m_isConnectingBleWhenFailed; }
    // A USB port is open and its device has not answered yet: the link is
    // being tried, no device is connected.
    bool isConnectingUsb() const { return m_isConnectingUsb; }
    // The user ended the link (a header press) and it waits for the device's
    // shell to be given back before it closes: a press meanwhile does nothing.
    bool isUserEndingLink() const { return m_isUserEndingLink; }
    const QString &connectionMsgFailed() const { return m_connectionMsgFailed; }
    bool needGetResponse() const { return m_needGetResponse; }
    int tryResponseCounter() const { return m_tryResponseCounter; }
    int tryResponseCounterPython() const { return m_tryResponseCounterPython; }
    Scheduler::TimerId responseTimer() const { return m_responseTimer; }

    // Connected, and both sensor lists are filled (placeholder sensors without
    // a device do not count).
    bool isReady() const { return !m_deviceId.isEmpty() && !m_sensorsId.isEmpty() && !m_sensorsData.isEmpty(); }

    // Connection.
    void setDevice(const QString &deviceId, const QString &deviceName, const QString &connectionType);
    // Everything of the device, the recording's rows and columns included.
    void clearDevice();
    // Everything of the device but the recording (its rows, columns, rate and
    // samples), which stays until the user clears it, opens another file or
    // records again.
    void clearForNewConnection();
    void clearDeviceOnConnection();

    // Status mirror.
    void setDeviceStatus(const DeviceStatus &status);
    // Status replies read since the start, the same ones included: a list
    // read against the status's count knows whether that count came after it
    // was asked for.
    quint64 statusReplies() const { return m_statusReplies; }
    void setSnNumber(const QString &snNumber);
    void setDevType(const QString &devType);
    void setStopExperimentMsg(const QString &message);
    // The mode of a status reply. A run it reports is the experiment on screen
    // when `runIsShown` (see DeviceRun and deviceRunIsShown); without it the
    // application's own state answers that.
    void setMainMode(const QString &mode);
    void setMainMode(const QString &mode, bool runIsShown);
    // Whether the run a status reply reports is the experiment on screen: a
    // recording starting from idle, or at a connection one that nothing on
    // screen stands against, or the live run on screen going on (DeviceRun).
    bool deviceRunIsShown(const DeviceStatus &status) const;
    // What becomes of a live sample that arrives now (DeviceRun::sampleFate).
    DeviceRun::SampleFate liveSampleFate() const { return m_run.sampleFate(); }
    // A live sample (its text after the LEN byte) held until its run's fate is known.
    void holdLiveSample(const QString &text);
    // A live sample that came while the application believes the device idle:
    // a run began on the device itself. It is held, with the run's next
    // samples, and the run's status is asked for (DeviceRun).
    void runStartedOnDevice(const QString &firstSample);
    // A live sample came, whatever becomes of it (RunStatusWatch).
    void liveSampleCame();
    // How a live sample numbered `sampleNumber` (`text`: after its LEN byte)
    // stands to the rows of the run on screen that the device is taken to
    // record. The device numbers each run's samples from 0, and a run holds
    // 10 000 at most, so its numbers never wrap: a number below the last
    // row's is another run's (that run's end was lost). The last row's number
    // again is that sample repeated, unless its text differs from the one that
    // made the row: then it is the first sample of a run started after a
    // one-row run. Without rows on screen, or while the device is not taken to
    // record them, every sample follows.
    enum class SampleOrder { Follows, Repeats, StartsAnotherRun };
    SampleOrder liveSampleOrder(qint64 sampleNumber, const QString &text) const;
    // The sample `text` became the last row on screen.
    void liveSampleLanded(const QString &text);
    // Samples of the live run on screen that never arrived (LostSamples).
    qint64 lostLiveSamples() const { return m_lost.count(); }
    // Says how many samples of the run on screen never arrived, and that the
    // device's memory holds the whole run (when the device reported its memory
    // full meanwhile, only the count, which is what is known):
    // once, when its run ends or it is saved (nothing when none were lost, or
    // that count is said already).
    void sayLostSamples();
    // A request went to the link, resends included (Helpers' send path).
    void requestWritten(const QString &text);
    // What the device says of its runs (a full memory, a run kept or aside,
    // samples lost), over whatever page is shown; words said in one turn, or
    // while the earlier ones are still read, show together (RunWords).
    void sayRunWord(const QString &text);
    void withdrawRunWord(const QString &text);
    qsizetype heldSampleCount() const { return m_run.heldCount(); }
    // Held samples wait for a status that is asked for (RunStatusWatch).
    bool heldRunAwaitsStatus() const { return m_run.awaitsStatus(); }
    // The held samples, once they are the run on screen's and the device's
    // sensors are known (DeviceRun::releaseHeld).
    QStringList releaseHeldSamples();
    // The device records the run on screen (a page entry keeps its title).
    bool recordsRunOnScreen() const { return m_mainMode == QLatin1String("01") && m_run.samplesLand(); }
    // Nothing records the experiment on screen: the device is idle, or
    // records a run of its own that waits aside, so the experiment's tools
    // (markers, notes, smoothing, crop, regression, edits) work on it.
    bool screenRunAtRest() const
    {
        return m_mainMode == QLatin1String("00") || (m_mainMode == QLatin1String("01") && !m_run.samplesLand());
    }
    // The device records, as its status says or its samples show (held while
    // its status is still to come): no set-up may be sent to it.
    bool deviceRecords() const { return m_mainMode == QLatin1String("01") || m_run.heldCount() > 0; }
    // What the application believes of Record's start (StartBelief).
    StartBelief &startBelief() { return m_start; }
    const StartBelief &startBelief() const { return m_start; }

    // Sensors. The device's ids, which become the recorded columns too.
    void setSensorsId(const QList<qint64> &ids);
    // The device's ids only, never the columns of the experiment on screen, whose
    // catalogue is kept aside (onlineSensorsData) before `sensorsData` is rebuilt
    // for them: sensors that stand in for a device while none is connected, and
    // a device's sensors while an experiment with rows is on screen.
    void setDeviceSensorsId(const QList<qint64> &ids);
    void resetSensorsData();
    void appendSensorData(const SensorData &entry);
    void changeSensorsDataTempUnitBySettings(bool isC);
    void changeSensorsDataDistanceUnitBySettings(bool isCm);

    // Recording columns and rows.
    void setOnlineSensorsIdBySensValue(const QString &mask);
    // The device's sensor ids whose bit is set in a hex mask (bit i: position i
    // of sensorsId), or none when the mask is not hex.
    std::optional<QList<qint64>> sensorIdsOfMask(const QString &mask) const;
    void setOnlineSensorsCode(const QString &code);
    void setOnlineSamples(qint64 count);
    void setOnlineRate(const Rate &rate);
    void addOnlineSensorsId(qint64 id);
    void removeOnlineSensorsId(qint64 id);
    void addOnlineData(const OnlineData &row);
    void replaceOnlineDataList(const QList<OnlineData> &rows);
    void cropOnlineData(double from, double to);
    void resetOnlineData();
    void resetCoefficientOnlineSensorsId();
    void clearOnline();
    void editOnlineData(qint64 row, const QString &columnKey, double value);
    // Replaces the column ids as they stand (files, joins); observers of the list are told.
    void setOnlineSensorsIdList(const QList<qint64> &ids);
    void replaceSensorsData(const QList<SensorData> &entries);

    // Stored experiments.
    void addExperimentInfo(const ExperimentInformation &info);
    void clearExperimentsInfo();
    void clearLastExperimentInfo();
    void setDownloadPercentage(double percent);

    // Animation memory.
    void setInfoAnimationsMemory(const QString &map);

    // Bluetooth connection flags.
    void setIsConnecting(bool connecting);
    void setIsConnectingBleWhenFailedActive(bool active);
    void changeConnectingBleWhenFailed();
    void setConnectionMsgFailed(const QString &text);
    void setIsConnectingUsb(bool connecting);
    void setIsUserEndingLink(bool ending);
    // What the links say to the user wherever the user is (the window's
    // lasting message), and a word that is over again.
    void sayInWindow(const QString &key);
    void withdrawWindowMessage(const QString &key);

    // Response timer.
    void setNeedGetResponse(bool need);
    void setTryResponseCounter(int count);
    void setTryResponseCounterPython(int count);
    void startResponseTimer(const QString &text, int durationTimer = 400);
    void stopResponseTimer();
    // Every request that awaits a reply, one at a time (Helpers::writeValue).
    RequestQueue &requestQueue() { return m_requestQueue; }

    // ---- the "deviceController" half of experiment files ----
    // The half to write: prepared arrays and the rate as raw JSON, the two unit
    // settings as booleans. Empty (error set) when a value has no JSON form.
    std::optional<JsonObject> getDataToFile(Json::WriteError *error = nullptr) const;
    // Reads a half from a file into a staging record, changing nothing; throws
    // FormatError at the first fault (a key missing or mistyped, a row with more
    // values than columns, a column without a catalogue entry).
    // plainRows: the half's sample rows when they were taken out of the text
    // (its "onlineData" then an empty list).
    static DeviceFileHalf readFileHalf(const nlohmann::ordered_json &half, const DeviceFile::PlainRows *plainRows = nullptr);
    // Applies a read half: the unit settings, then the column ids, the catalogue,
    // the rows and the rate. Each list is notified once.
    void commitFileHalf(DeviceFileHalf staged);
    // Both steps at once.
    void getDataFromFile(const nlohmann::ordered_json &half);
    // "" when the experiment of that half may be joined to the current data,
    // else the message that says why not (shown as it is).
    QString addExperimentConformErrMsg(const nlohmann::ordered_json &half) const;
    // The columns of a second experiment as joined columns of this one: reads,
    // changes nothing, throws FormatError. Nothing to join without a base id.
    JoinedColumns readJoinedColumns(const nlohmann::ordered_json &deviceHalf) const;
    // Appends the joined column ids and each row's joined values; the rows beyond
    // the joined experiment's count are dropped.
    void commitJoinedColumns(JoinedColumns join);
    // A sample row read against the current catalogue and column ids (prediction
    // rows, joined rows). Throws FormatError.
    OnlineData onlineDataFromJson(const nlohmann::ordered_json &map) const;
    // Whether the experiment on screen can be written as a file that reads back
    // the same: its rows fit its columns (DeviceFile::rowsFitColumns) and every
    // column has a catalogue entry while there are rows.
    bool experimentIsConsistent() const;

    // Tells the observers of the whole controller.
    void update() { emit changed(); }

signals:
    void changed();
    void connectionChanged();
    void deviceStatusChanged();
    // Every status reply read, changed or not.
    void statusReplyRead();
    void sensorsIdChanged();
    void sensorsDataChanged();
    void onlineDataChanged();
    // Rows appended at the end (beside onlineDataChanged), so that views can
    // append instead of rebuilding.
    void onlineDataAppended(qsizetype first, qsizetype count);
    void onlineSensorsIdChanged();
    void experimentsInfoChanged();
    void mainModeChanged();
    void infoAnimationsMemoryChanged();
    void responseStateChanged();
    // Record's start began or stopped being awaited (StartBelief::awaited).
    void startAwaitedChanged();
    // The translated text of sayInWindow / withdrawWindowMessage.
    void windowMessage(const QString &text);
    void windowMessageWithdrawn(const QString &text);

private:
    void resetConnectionFields();
    DeviceRun::Screen screen() const;
    // Held samples changed between none and some: the toolbar follows.
    void heldChanged(qsizetype before);
    // Whether a status reports the set-up of the run on screen.
    bool reportsRunOnScreen(const DeviceStatus &status) const;
    // The run that waited aside is shown, ended or out of reach: its word goes.
    void runAsideGone();
    // The link ends while the device records (a run waiting aside, samples
    // waiting for its status, the run on screen): the run goes on in the
    // device's memory, and the user is told so.
    void runOutOfReach();
    // The run on screen ended (its status says so, or its end was lost and
    // another run began): what never came of its end is counted.
    void runOnScreenEnded();
    // The rows on screen are replaced: their lost samples, and the word of them, go.
    void forgetLostSamples();

    QString m_deviceId;
    QString m_deviceName;
    QString m_connectionType;
    QString m_devType;
    QString m_snNumber;
    DeviceStatus m_deviceStatus;
    quint64 m_statusReplies = 0;
    QList<qint64> m_sensorsId;
    QList<SensorData> m_sensorsData;
    // The experiment's catalogue while placeholders fill m_sensorsData.
    std::optional<QList<SensorData>> m_keptSensorsData;
    QList<OnlineData> m_onlineData;
    QList<qint64> m_onlineSensorsId;
    QString m_onlineSensorsCode;
    Rate m_onlineRate;
    qint64 m_onlineSamples = 0;
    struct ToldSetup {
        QList<qint64> run; // sorted
        QString rateCode;
        QString samplesCode;
        qint64 atMs = 0;
    };
    std::optional<ToldSetup> m_setupTold;
    QList<ExperimentInformation> m_experimentsInfo;
    QString m_mainMode = QStringLiteral("00");
    int m_downloadPercentage = 0;
    QString m_infoAnimationsMemory;
    QString m_stopExperimentMsg;
    bool m_isConnecting = false;
    bool m_isConnectingBleWhenFailed = false;
    bool m_isConnectingUsb = false;
    bool m_isUserEndingLink = false;
    QString m_connectionMsgFailed;
    bool m_needGetResponse = false;
    int m_tryResponseCounter = 0;
    int m_tryResponseCounterPython = 0;
    // The response timer arms it anew when a reply's text keeps its wait going.
    Scheduler::TimerId m_responseTimer = Scheduler::kNoTimer;
    friend class ResponseTimer;
    RequestQueue m_requestQueue{*this};
    DeviceRun m_run;
    StartBelief m_start{*this};
    // When the device's own run was first seen (its first sample, or the
    // status that put it aside): the title it shows under once it has room.
    std::optional<QDateTime> m_deviceRunSeen;
    std::optional<QDateTime> m_runAsideStart;
    // The text of the sample that made the last row, while the rows are as
    // many as when it landed.
    struct LandedSample {
        qsizetype rows = 0;
        QString text;
    };
    std::optional<LandedSample> m_lastLanded;
    LostSamples m_lost;
    // The word said of them, until the rows go.
    QString m_lostWord;
    RunWords m_runWords;
    RunStatusWatch m_statusWatch{*this};
};

namespace Helpers {
// The hardware version of a device type code: "a1" to "a9" give "1.01" to
// "9.01", "af" gives "unknown", any other code "".
QString castingDevType(const QString &devTypeCode);
// The hardware version of the connected device (its last status reply).
QString castingDevType();
} // namespace Helpers

} // namespace brenlow
