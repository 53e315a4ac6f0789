// The download of experiments stored in a data logger: the list (0x55) and the
// packets of one experiment (0x54), turned into sample rows as if recorded live.

#include "Talvane.h"

#include "device/DeviceSensorTables.h"
#include "protocol/CommonFunctions.h"
#include "protocol/ExperimentInformation.h"
#include "ResponseParser.h"
#include "protocol/SenderParser.h"
#include "protocol/Sensors.h"

#include "core/Registry.h"
#include "core/Scheduler.h"
#include "device/hooks/DataLoggingHooks.h"
#include "device/DeviceController.h"
#include "device/ResponseTimer.h"
#include "device/SendPath.h"
#include "settings/LanguageHelpers.h"
#include "settings/Translations.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownload, "brenlow.protocol.download")

namespace brenlow {

namespace {

Scheduler &scheduler() { return Registry::get<Scheduler>(); }

constexpr int kFirstPacketDelayMs = 100;

void requestNextPacket() { Helpers::writeValue(Command::frame(Command::DOWNLOADING_NEXT_PACKET), 1000); }

void clearReceiveBuffer()
{
    if (auto *parser = Registry::find<ResponseParser>())
        parser->clearBuffer();
}

void writeTerminate()
{
    const QString terminate = Command::frame(Command::DOWNLOADING_TERMINATE);
    qCInfo(lcDownload).noquote() << "DOWNLOADING_TERMINATE: " + terminate;
    Helpers::writeValue(terminate, Helpers::kDefaultResponseTimerMs, false, false);
}

// The requests of a download: its command and its packet requests.
bool isDownloadRequest(const QString &text)
{
    return text.startsWith(Command::prefix(Command::DOWNLOAD_STORED_DATA), Qt::CaseInsensitive) ||
           ResponseTimer::isDownloadPacketRequest(text);
}

// The transfer is over on the wire (all packets in, or ended): nothing of it
// is written again, its requests waiting or awaited and its timers included.
void finishDownloadRun()
{
    auto &run = Registry::get<ExperimentDownload>();
    run.running = false;
    run.started = false;
    for (const Scheduler::TimerId id : std::exchange(run.timers, {}))
        scheduler().cancel(id);
    if (auto *device = Registry::find<DeviceController>())
        device->requestQueue().withdraw(isDownloadRequest);
}

// The download ends before its rows went in.
void endDownloadRun()
{
    ++Registry::get<ExperimentDownload>().ended;
    finishDownloadRun();
}

// Two digits at `pos` read in `base`; none when they are not a number.
std::optional<int> field(const QString &text, qsizetype pos, int base)
{
    bool ok = false;
    const int value = text.mid(pos, 2).toInt(&ok, base);
    return ok && text.size() >= pos + 2 ? std::optional<int>(value) : std::nullopt;
}

// The local start time of fields day, month, year - 2000, hour, minute, second
// (UTC) at `pos`; invalid when a field is not a number or the date is not real.
QDateTime startTime(const QString &text, qsizetype pos, int base)
{
    std::optional<int> f[6];
    for (int i = 0; i < 6; ++i)
        f[i] = field(text, pos + 2 * i, base);
    for (const auto &v : f)
        if (!v)
            return {};
    const QDateTime utc(QDate(2000 + *f[2], *f[1], *f[0]), QTime(*f[3], *f[4], *f[5]), Qt::UTC);
    return utc.isValid() ? utc.toLocalTime() : QDateTime();
}

qint64 sampleLengthOf(const QString &bits, const QString &rateCode)
{
    qint64 length = rateCode == QLatin1String("00") ? 12 : 0;
    const auto &ids = DeviceController::to().sensorsId();
    for (qsizetype i = 0; i < ids.size() && i < bits.size(); ++i)
        if (bits[i] == QLatin1Char('1'))
            length += 2 * Sensors::getSensorData(ids[i]).bytes.value_or(2);
    return length;
}

QString setupCommand()
{
    DeviceController &device = DeviceController::to();
    return *SenderParser::withChecksum(Command::prefix(Command::SETUP_RECORDING) +
                                       Helpers::getSensValueBySensorsID(device.onlineSensorsId()) +
                                       device.onlineRate().code +
                                       CommonFunctions::samplesNumToCode(device.onlineSamples()) +
                                       QStringLiteral("000000000000000000"));
}

QCoro::Task<> complete()
{
    auto &d = Talvane::download();
    DeviceController &device = DeviceController::to();
    auto *dataLogging = DataLoggingHooks::find();
    // Ended during one of the pauses below (its dialog closed, the link lost):
    // nothing more of it reaches the page.
    const auto endedMeanwhile = [ended = Registry::get<ExperimentDownload>().ended] {
        const bool gone = Registry::get<ExperimentDownload>().ended != ended;
        if (gone)
            qCInfo(lcDownload) << "download ended before its rows went in";
        return gone;
    };

    Talvane::downloadComplete() = true;
    finishDownloadRun();
    if (dataLogging)
        dataLogging->downloadGathered();
    device.setDownloadPercentage(100);
    co_await scheduler().delay(50);
    if (endedMeanwhile())
        co_return;

    d.downloadAry.truncate(d.downloadSamples * d.sampleLength);
    if (dataLogging)
        dataLogging->downloadRowsStarting();
    device.setOnlineSensorsIdBySensValue(d.downloadSensorsMask);
    if (dataLogging)
        dataLogging->setActiveFirstOnlineId();
    device.setOnlineRate(CommonFunctions::getRate(d.downloadRateCode));
    device.setOnlineSamples(d.downloadSamples);
    device.setOnlineSensorsCode(d.downloadSensorsMask);

    const QString setup = setupCommand();
    Helpers::writeValue(setup);
    co_await scheduler().delay(100);
    if (endedMeanwhile())
        co_return;

    if (!d.downloadTitle.isEmpty() && dataLogging)
        dataLogging->setLoggingChartTitle(d.downloadTitle);

    // Rows, one sample at a time, never reading past the gathered data.
    const bool manual = d.downloadRateCode == QLatin1String("00");
    const auto &ids = device.sensorsId();
    const qsizetype columns = std::max<qsizetype>(1, device.onlineSensorsId().size());
    qsizetype pos = 0;
    const qsizetype length = d.downloadAry.size();
    for (qint64 i = 0; d.sampleLength > 0 && length - pos >= d.sampleLength; ++i) {
        OnlineData row;
        row.sampleNumber = i;
        qsizetype offset = pos + (manual ? 12 : 0);
        for (qsizetype j = 0; j < ids.size(); ++j) {
            if (length - pos < d.sampleLength / columns)
                break;
            if (j >= d.downloadSensorsBits.size() || d.downloadSensorsBits[j] != QLatin1Char('1'))
                continue;
            SensorData entry = Sensors::getSensorData(ids[j]);
            const auto value = Talvane::convertedReading(d.downloadAry, offset, entry);
            if (!value)
                break;
            entry.value = *value;
            offset += 2 * entry.bytes.value_or(2);
            row.data.append(entry);
        }
        pos += d.sampleLength;
        device.addOnlineData(row);
    }

    if (dataLogging)
        dataLogging->downloadRowsIn(device.onlineData().size());
    device.setDownloadPercentage(0);
    Talvane::resetDownloadingProps();

    Helpers::writeValue(setup);
    co_await scheduler().delay(100);
    if (dataLogging)
        dataLogging->downloadFinished();
}

} // namespace

ExperimentDownloadState &Talvane::download() { return Registry::get<ExperimentDownload>().state; }

bool &Talvane::downloadComplete() { return Registry::get<ExperimentDownload>().complete; }

void Talvane::resetDownloadingProps() { download() = ExperimentDownloadState(); }

void Talvane::abandonDownload(const QString &message)
{
    endDownloadRun();
    resetDownloadingProps();
    downloadComplete() = true;
    DeviceController::to().setDownloadPercentage(0);
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->downloadFailed(message);
}

void Talvane::terminateDownload(const QString &message)
{
    abandonDownload(message);
    // What the device sent before the end stays: the rest of a packet on its
    // way is ignored once it is whole, and any other reply (a sample of a run)
    // is read.
    writeTerminate();
}

void Talvane::startDownload(const QString &command)
{
    auto &run = Registry::get<ExperimentDownload>();
    if (run.running)
        endDownloadRun();
    run.running = true;
    run.started = false;
    downloadComplete() = false;
    clearReceiveBuffer();
    const quint64 own = run.ended;
    Helpers::writeInTurn({command, Helpers::kDefaultResponseTimerMs, false, [own, command](bool written) {
                              auto *run = Registry::find<ExperimentDownload>();
                              // Ended before its turn came: its end told the device.
                              if (!run || run->ended != own)
                                  return;
                              if (!written) {
                                  abandonDownload(translate(QStringLiteral("Experiment_could_not_be_read")));
                                  return;
                              }
                              // The wait for the start counts from the command's write.
                              awaitStart(command, kStartWaitMs);
                          }});
}

void Talvane::awaitStart(const QString &command, int ms)
{
    afterInDownload(ms, [command] {
        if (Registry::get<ExperimentDownload>().started)
            return;
        // On a busy machine the resends run late: the download ends only once
        // they have had their turns and the command waits for no reply.
        if (auto *device = Registry::find<DeviceController>(); device && device->requestQueue().awaits(command)) {
            awaitStart(command, ResponseTimer::kDefaultPeriodMs);
            return;
        }
        qCWarning(lcDownload) << "the device did not start the download; it ends";
        abandonDownload(translate(QStringLiteral("Experiment_could_not_be_read")));
    });
}

void Talvane::downloadStarted()
{
    auto &run = Registry::get<ExperimentDownload>();
    if (!run.running) {
        // The device started a transfer nobody waits for (asked for by a
        // download that ended before it came): it is ended again, or the device
        // would go on sending while the next command (a recording) goes out.
        qCInfo(lcDownload) << "a transfer no download asked for started; it is ended";
        writeTerminate();
        return;
    }
    run.started = true;
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->downloadTransferStarted();
    const QString next = Command::frame(Command::DOWNLOADING_NEXT_PACKET);
    qCInfo(lcDownload).noquote() << "Started download: " + next;
    afterInDownload(kFirstPacketDelayMs, [] {
        clearReceiveBuffer();
        resetDownloadingProps();
        downloadComplete() = false;
        requestNextPacket();
    });
}

void Talvane::afterInDownload(int ms, std::function<void()> fn)
{
    auto *run = Registry::find<ExperimentDownload>();
    if (!run) {
        scheduler().after(ms, std::move(fn));
        return;
    }
    auto id = std::make_shared<Scheduler::TimerId>(Scheduler::kNoTimer);
    *id = scheduler().after(ms, [id, fn = std::move(fn)] {
        if (auto *run = Registry::find<ExperimentDownload>())
            run->timers.removeOne(*id);
        fn();
    });
    run->timers.append(*id);
}

void Talvane::downloadInformation(const QString &payload)
{
    if (payload.size() < 24) {
        qCWarning(lcDownload) << "stored-experiment entry too short, ignored";
        return;
    }
    ExperimentInformation info;
    bool ok = false;
    info.expNumHex = payload.left(2);
    info.expNum = payload.left(2).toInt(&ok, 16);
    info.samples = payload.mid(8, 4).toInt(&ok, 16);
    info.rateData = CommonFunctions::getRate(payload.mid(6, 2));

    const QString bits = maskBitsLeastFirst(payload.mid(2, 4));
    const auto &ids = DeviceController::to().sensorsId();
    for (qsizetype i = 0; i < ids.size() && i < bits.size(); ++i)
        if (bits[i] == QLatin1Char('1'))
            info.sensIds.append(int(Sensors::getSensorData(ids[i]).ID.value_or(ids[i])));

    const bool noDate = payload.mid(12, 2) == QLatin1String("00") || payload.mid(14, 2) == QLatin1String("00") ||
                        payload.mid(16, 2) == QLatin1String("00");
    const QDateTime local = noDate ? QDateTime() : startTime(payload, 12, 10);
    if (local.isValid()) {
        info.startDate = local.date();
        info.date = Helpers::formatDate(info.startDate, Helpers::dayMonthYearFormat(true));
        info.dateTime = local.time().toString(QStringLiteral("HH:mm:ss"));
    } else {
        info.dateTime = payload.mid(18, 2) + QLatin1Char(':') + payload.mid(20, 2) + QLatin1Char(':') + payload.mid(22, 2);
    }
    DeviceController::to().addExperimentInfo(info);
}

QCoro::Task<> Talvane::downloadData(QString payload)
{
    auto &d = download();
    bool ok = false;
    const qint64 n = payload.mid(2, 4).toLongLong(&ok, 16);
    qCDebug(lcDownload).noquote() << "pack_num: " + payload.mid(2, 4) << "_download_ary: " << d.downloadAry.size();
    if (!ok)
        co_return;
    // A late packet after the end, the give-up or the user's end of a download:
    // it starts nothing again.
    if (downloadComplete())
        co_return;

    if (n <= d.packNum) {
        // A packet already taken: only ask for the next one. A device that
        // answers every request with packets already taken would go round for
        // ever: after as many such packets in a row as the response timer's
        // resends, the download ends and the device is told.
        if (++d.repeatedPackets > kMaxRepeatedPackets) {
            qCWarning(lcDownload) << "the device sends only packets already taken; the download ends";
            terminateDownload(translate(QStringLiteral("Experiment_could_not_be_read")));
            co_return;
        }
        if (d.downloadAry.size() < d.downloadTotalLength)
            requestNextPacket();
        co_return;
    }
    d.packNum = n;
    d.repeatedPackets = 0;

    qsizetype dataStart = 6;
    if (n == 0) {
        bool samplesOk = false;
        const qint64 samples = payload.mid(12, 4).toLongLong(&samplesOk, 16);
        if (!samplesOk)
            co_return;
        d.downloadSensorsMask = payload.mid(6, 4);
        d.downloadRateCode = payload.mid(10, 2);
        d.downloadSamples = samples;
        const bool hexDates = DeviceController::to().devType() == QLatin1String("Talvane");
        const QDateTime local = payload.mid(20, 2) == QLatin1String("00") ? QDateTime() : startTime(payload, 16, hexDates ? 16 : 10);
        d.downloadTitle = local.isValid() ? local.toString(QStringLiteral("HH:mm:ss, dd-MM-yyyy")) : QString();
        d.downloadSensorsBits = maskBitsLeastFirst(d.downloadSensorsMask);
        d.sampleLength = sampleLengthOf(d.downloadSensorsBits, d.downloadRateCode);
        d.downloadTotalLength = d.sampleLength * d.downloadSamples;
        dataStart = 32;
    } else {
        qCDebug(lcDownload) << "restBytesToCopy: " << d.downloadTotalLength - d.downloadAry.size();
    }

    if (d.sampleLength <= 0) {
        // Nothing to gather (no sensor of the experiment is known yet): end the
        // download instead of asking for packets forever.
        qCWarning(lcDownload) << "download ended: the experiment's samples have no length";
        abandonDownload(translate(QStringLiteral("Experiment_could_not_be_read")));
        co_return;
    }

    const qint64 missing = d.downloadTotalLength - d.downloadAry.size();
    const QString data = payload.mid(dataStart);
    if (data.size() < missing)
        d.downloadAry += data;
    else if (missing > 0)
        d.downloadAry += data.left(missing);

    if (d.downloadAry.size() / d.sampleLength >= d.downloadSamples && !downloadComplete()) {
        co_await complete();
        co_return;
    }
    DeviceController::to().setDownloadPercentage(100.0 / double(d.downloadSamples) * double(d.downloadAry.size()) /
                                                 double(d.sampleLength));
    requestNextPacket();
}

} // namespace brenlow
