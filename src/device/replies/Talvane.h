#pragma once

#include <QCoroTask>
#include <QString>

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
};

// The stored-experiment download of one application run.
struct ExperimentDownload {
    ExperimentDownloadState state;
    bool complete = false;
    // Counts the downloads ended before their rows went in: a completion that
    // finds it changed across one of its pauses puts nothing on the page.
    quint64 ended = 0;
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
    // Rebuilds the device's sensor entries from its ids after a 0x82 reply.
    static void sensorValuesTalvane();
    // Live values (0x81, without the LEN byte).
    static void sensorValues(const QString &text);
    // One recording sample (0x84, without the LEN byte).
    static void onlineData(const QString &text);
    // One stored experiment of the device's list (0x55).
    static void downloadInformation(const QString &payload);
    // One packet of a stored experiment (0x54).
    static QCoro::Task<> downloadData(QString payload);
    static void resetDownloadingProps();
    // Ends the download in progress without its rows: what was gathered goes,
    // the progress returns to 0, late packets are ignored, and the data-logging
    // mode clears its download flag and shows `message` (none when empty).
    static void abandonDownload(const QString &message);
    // Ends the download in progress at the user's word (its dialog closed): as
    // abandonDownload without a message, and the device is told to end its
    // transfer ("471448"), so that the packet asked for is awaited no more and
    // the next request goes at once.
    static void terminateDownload();

    // The value of one reading of a sensor at `offset` characters into a value
    // text, converted through the catalogue; none when the text ends inside it.
    static std::optional<double> convertedReading(const QString &text, qsizetype offset, const SensorData &entry);

    // What the download of the running application has gathered so far.
    static ExperimentDownloadState &download();
    // All samples are in; cleared by the start of a download, not by a reset.
    static bool &downloadComplete();
};

} // namespace brenlow
