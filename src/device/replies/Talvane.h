#pragma once

#include "core/Scheduler.h"
#include "device/ResponseTimer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brenlow {

struct SensorData;

// The state of a stored-experiment download.
struct ExperimentDownloadState {
    QString downloadAry;
    qint64 packNum = -1;
    QString downloadSensorsMask;
    QString downloadRateCode;
    qint64 downloadSamples = 0;
    // The mask as base-2 digits, least significant first.
    QString downloadSensorsBits;
    QString downloadTitle;
    // Characters per sample.
    qint64 sampleLength = 0;
    qint64 downloadTotalLength = 0;
    // Packets already taken that came in a row since the last new one.
    int repeatedPackets = 0;
};

// The stored-experiment download of one application run.
struct ExperimentDownload {
    ExperimentDownloadState state;
    bool complete = false;
    // Counts the downloads ended before their rows went in: a completion that
    // finds it changed across one of its pauses puts nothing on the page.
    quint64 ended = 0;
    // A download was asked for and is not over (its packets all in, given up,
    // ended by the user or the link): only such a one takes the device's "44".
    bool running = false;
    // Its "44" came: the device transfers it.
    bool started = false;
    // Its own timers (the wait for its start, its first packet request, the
    // last packet request after a give-up): its end cancels them.
    QList<Scheduler::TimerId> timers;
};

// The data-logger reply parsers: status, sensor ids, live values, recording
// samples and the download of stored experiments. They write into the device
// store and, during logging, into the data-logging state.
class Talvane {
public:
    // Status reply (0x83).
    static QCoro::Task<> talvaneStatus(QString payload);
    // Sensor ids (0x82): one id a byte.
    static void getAllSensorsId(const QString &payload);
    // Rebuilds the device's sensor entries from its ids after a 0x82 reply,
    // each without a value until the device's values are read.
    static void sensorValuesTalvane();
    // Live values (0x81, without the LEN byte).
    static void sensorValues(const QString &text);
    // One recording sample (0x84, without the LEN byte).
    static void onlineData(const QString &text);
    // One stored experiment of the device's list (0x55).
    static void downloadInformation(const QString &payload);
    static constexpr quint8 kExperimentInfoReply = 0x55;
    // One packet of a stored experiment (0x54).
    static QCoro::Task<> downloadData(QString payload);
    static void resetDownloadingProps();
    // Asks the device for one stored experiment (`command`: "471444" and its
    // number, sent with the response timer): the download runs from here to
    // its end. A device that has not started it (status event "44") by the
    // time the response timer gives up on the command ends it with a message.
    static void startDownload(const QString &command);
    static constexpr int kStartWaitMs = (ResponseTimer::kMaxResends + 1) * ResponseTimer::kDefaultPeriodMs;
    // Status event "44": the download asked for starts, its first packet asked
    // for 100 ms later. A transfer that no running download asked for (one
    // ended before the device started it) is ended again ("471448").
    static void downloadStarted();
    // Ends the download in progress without its rows: what was gathered goes,
    // the progress returns to 0, late packets are ignored, and the data-logging
    // mode clears its download flag and shows `message` (none when empty).
    // Nothing of it is written again: its requests still waiting or awaited
    // (the command, packet requests) and its timers go.
    static void abandonDownload(const QString &message);
    // Ends the download in progress at the user's word (its dialog closed, no
    // message) or on a transfer that brings nothing new (with `message`): as
    // abandonDownload, and the device is told to end its transfer ("471448").
    // Nothing received is discarded.
    static void terminateDownload(const QString &message = QString());
    // Packets already taken accepted in a row before the download ends.
    static constexpr int kMaxRepeatedPackets = ResponseTimer::kMaxResends;
    // Runs `fn` in `ms` as a step of the download (a follow-up of its packet
    // requests): the download's end cancels it.
    static void afterInDownload(int ms, std::function<void()> fn);
    // The start of the download asked for by `command` is awaited `ms` from
    // now; a device that has not started it by then, once the command's
    // resends are over, ends it with a message.
    static void awaitStart(const QString &command, int ms);

    // The value of one reading of a sensor at `offset` characters into a value
    // text, converted through the catalogue; none when the text ends inside it.
    static std::optional<double> convertedReading(const QString &text, qsizetype offset, const SensorData &entry);

    // What the download of the running application has gathered so far.
    static ExperimentDownloadState &download();
    // All samples are in; cleared by the start of a download, not by a reset.
    static bool &downloadComplete();
};

} // namespace brenlow
