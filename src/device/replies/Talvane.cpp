#include "Talvane.h"

#include "protocol/CommonFunctions.h"
#include "protocol/DeviceStatus.h"
#include "protocol/SenderParser.h"
#include "protocol/Sensors.h"
#include "protocol/Strings.h"

#include "core/Hex.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "device/SendPath.h"
#include "device/hooks/ArtHooks.h"
#include "device/hooks/CodingHooks.h"
#include "device/hooks/ComposerHooks.h"
#include "device/hooks/DataLoggingHooks.h"
#include "protocol/Counter.h"
#include "device/service/SerialNumberController.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"
#include "settings/UnitHelpers.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcTalvane, "brenlow.protocol.talvane")

namespace brenlow {

namespace {

// 8 base-2 digits, most significant first: character i is bit 7 - i.
QString byteBits(const QString &hexByte)
{
    bool ok = false;
    const uint value = hexByte.toUInt(&ok, 16);
    return QString::number(ok ? value & 0xff : 0, 2).rightJustified(8, QLatin1Char('0'));
}

// The catalogue entries of a sample's sensors (values absent), made once for
// every sample of the same sensors while the language and the unit settings
// (all that an entry is made from) stay as they are.
const std::shared_ptr<const QList<SensorData>> &sampleColumns(const QList<qint64> &ids)
{
    struct Made {
        const Translations *translations = nullptr;
        QString language;
        bool celsius = true, centimetres = true;
        UnitKey temperature{}, altTemperature{}, speed{};
        QList<qint64> ids;
        bool operator==(const Made &) const = default;
    };
    thread_local Made made;
    thread_local std::shared_ptr<const QList<SensorData>> columns;
    Made now;
    now.translations = Registry::find<Translations>();
    now.language = now.translations ? now.translations->language() : QString();
    now.celsius = Helpers::temperatureUnitIsC();
    now.centimetres = Helpers::distanceIsCm();
    now.temperature = Helpers::getUnitTemperatureKeyBySettings();
    now.altTemperature = Helpers::getAltUnitTemperatureKeyBySettings();
    now.speed = Helpers::getUnitSpeedKeyBySettings();
    now.ids = ids;
    if (!columns || !(now == made)) {
        auto entries = std::make_shared<QList<SensorData>>();
        for (qint64 id : ids)
            entries->append(Sensors::getSensorData(id));
        columns = std::move(entries);
        made = std::move(now);
    }
    return columns;
}

std::optional<QString> sensorUnit(const DeviceController &device, qint64 id)
{
    for (const auto &entry : device.sensorsData())
        if (entry.ID == id)
            return entry.unit.value_or(QString());
    return std::nullopt;
}

// Whether any of the present units equals the string-table text of `key`.
bool anyEquals(const QList<std::optional<QString>> &units, const QString &key)
{
    const QString text = Strings::text(key);
    for (const auto &unit : units)
        if (unit && *unit == text)
            return true;
    return false;
}

// The unit of the first logging series whose id is in `ids`: none when the
// (non-empty) list has no such series, "" for every group when the list is empty.
std::optional<QString> seriesUnit(const QList<SeriesUnit> &series, std::initializer_list<qint64> ids)
{
    if (series.isEmpty())
        return QString();
    for (const auto &s : series)
        for (qint64 id : ids)
            if (s.id == id)
                return s.unit;
    return std::nullopt;
}

void mirrorSettings(const DeviceStatus &status, DeviceController &device)
{
    auto *landing = Registry::find<LandingController>();
    if (!landing)
        return;
    const QString bits1 = byteBits(status.settingsByte1);
    const QString bits2 = byteBits(status.settingsByte2);

    const bool speakerOn = bits1[7] == QLatin1Char('1');
    if (speakerOn != landing->speaker())
        landing->setSpeaker(speakerOn);

    auto *serialNumber = Registry::find<SerialNumberController>();
    if (serialNumber && serialNumber->isSerialNumberView())
        return;

    QList<SeriesUnit> series;
    if (auto *dataLogging = DataLoggingHooks::find())
        series = dataLogging->seriesUnits();

    // Temperature: bit 1 of byte 1, "1" for Fahrenheit. "Shown" means a label
    // still shows the other unit and must be repaired even without a change.
    const QList<std::optional<QString>> temperatures = {
        sensorUnit(device, 51), sensorUnit(device, 30), seriesUnit(series, {13, 19, 51}),
        seriesUnit(series, {30, 12, 18})};
    if (bits1[6] == QLatin1Char('1')) {
        const bool shown = anyEquals(temperatures, QStringLiteral("sensor_unit_ext_temperature"));
        if (landing->temperatureUnitIsC() || shown)
            landing->setTemperatureUnitIsC(false, shown);
    } else {
        const bool shown = anyEquals(temperatures, QStringLiteral("sensor_altunit_temperature"));
        if (!landing->temperatureUnitIsC() || shown)
            landing->setTemperatureUnitIsC(true, shown);
    }

    // Distance: bit 2 of byte 1, "1" for inches.
    const auto distance = sensorUnit(device, 84);
    const auto speed = sensorUnit(device, 85);
    const auto distanceSeries = seriesUnit(series, {25, 84});
    const auto speedSeries = seriesUnit(series, {85});
    const bool inches = bits1[5] == QLatin1Char('1');
    const QString distanceKey = inches ? QStringLiteral("sensor_unit_distance_cm") : QStringLiteral("sensor_unit_distance_inch");
    const QString speedKey = inches ? QStringLiteral("speed_unit_cm") : QStringLiteral("speed_unit_inch");
    const bool shown = anyEquals({distance, distanceSeries}, distanceKey) || anyEquals({speed, speedSeries}, speedKey);
    if (inches && (landing->distanceIsCm() || shown))
        landing->setDistanceIsCm(false, shown);
    else if (!inches && (!landing->distanceIsCm() || shown))
        landing->setDistanceIsCm(true, shown);

    const QString autoOff = bits1.mid(3, 2);
    const QString autoDim = bits1.mid(1, 2);
    const QString volume = bits2.mid(5, 3);
    const QString brightness = bits2.mid(3, 2);
    const QString barRate = bits2.mid(1, 2);
    if (autoOff != landing->autoOff())
        landing->setAutoOff(autoOff);
    if (autoDim != landing->autoDim())
        landing->setAutoDim(autoDim);
    if (volume != landing->speakerVolume())
        landing->setSpeakerVolume(volume);
    if (brightness != landing->displayBrightness())
        landing->setDisplayBrightness(brightness);
    if (barRate != landing->barDisplayRate())
        landing->setBarDisplayRate(barRate);
}

} // namespace

// ---- status ---------------------------------------------------------------

QCoro::Task<> Talvane::talvaneStatus(QString payload)
{
    auto parsed = DeviceStatus::fromPayload(payload);
    if (!parsed) {
        qCWarning(lcTalvane) << "status reply with a malformed payload ignored";
        co_return;
    }
    DeviceStatus status = *parsed;
    DeviceController &device = DeviceController::to();
    // An upload packet still waiting its turn has not been answered: this status
    // answers the request sent before it.
    const bool uploadPacketWaits = device.requestQueue().holds(Command::prefix(Command::SEND_ANIMATION_TO_VELMORA));
    auto *dataLogging = DataLoggingHooks::find();
    auto *art = ArtHooks::find();
    auto *serialNumber = Registry::find<SerialNumberController>();

    mirrorSettings(status, device);

    if (status.eventCode == QLatin1String("34")) {
        CodingHooks::to().codingCounter().changeCounter(0);
        MyApp::to().eventHandlerRunPython.raise();
    }

    const QString &event = status.eventCode;
    if (event == QLatin1String("23")) {
        device.setStopExperimentMsg(translate(QStringLiteral("Low_battery")));
    } else if (event == QLatin1String("24")) {
        const QString text = translate(QStringLiteral("Memory_full"));
        device.setStopExperimentMsg(text);
        // The run it refused or could not keep is said on whatever page is
        // shown, with what this status says of the run on screen.
        device.sayRunWord(text);
    } else if (event == QLatin1String("55")) {
        device.setStopExperimentMsg(translate(QStringLiteral("Stop_run_first,_and_try_again")));
    } else if (event == QLatin1String("98")) {
        Helpers::writeValue(Command::frame(Command::INFO_ANIMATIONS_MEMORY));
    } else if (event == QLatin1String("48")) {
        // The transfer ended before this status: what follows it in the
        // buffer is other replies, kept.
        if (art)
            art->transferEnded();
        if (dataLogging && co_await dataLogging->checkExperimentList(status))
            co_return;
    } else if (event == QLatin1String("44")) {
        downloadStarted();
    } else if (event == QLatin1String("72")) {
        const QString next = Command::frame(Command::SEND_NEXT_PKG_ANIMATION_FROM_VELMORA);
        qCInfo(lcTalvane).noquote() << "SEND_NEXT_PKG_ANIMATION_FROM_VELMORA: " + next;
        Helpers::writeValue(next, 1000);
    } else {
        device.setStopExperimentMsg(QString());
    }

    if (status.experimentsCount < device.experimentsInfo().size())
        MyApp::to().eventHandler.raise();

    if (status.uploadAck == QLatin1String("00"))
        status.animationSlot = QStringLiteral("-1");

    if (auto *composer = ComposerHooks::find(); composer && !uploadPacketWaits)
        composer->takeUploadStatus(status);

    if (art && !uploadPacketWaits)
        art->takeUploadStatus(status);

    // "0105" becomes "1.05", "1203" becomes "12.03".
    QString firmware = status.firmwareVersion.left(2) + QLatin1Char('.') + status.firmwareVersion.mid(2);
    if (firmware.startsWith(QLatin1Char('0')))
        firmware.remove(0, 1);
    status.firmwareVersion = firmware;

    const bool recording = status.mainMode == QLatin1String("01");
    const bool runIsShown = device.deviceRunIsShown(status);
    if (!dataLogging || !dataLogging->isOnDownloading()) {
        // The device's set-up is the experiment's (its columns, rate and
        // number of samples) while that is still to be recorded or is the run
        // being recorded; a recorded, downloaded or opened one keeps its own,
        // so a status after a new connection, or from another device, changes
        // nothing of it, nor does a run the device records beside it. Just
        // after this connection told the device a set-up, a status while
        // nothing records may be older than the user's last choice: the told
        // one holds until a status reports it (DeviceController::setSetupTold).
        const bool setUpIsTheExperiments =
            recording ? runIsShown
                      : (!dataLogging || !dataLogging->isAfterDownload()) && device.onlineData().isEmpty() &&
                            !device.statusSetupIsOlder(status);
        if (setUpIsTheExperiments) {
            device.setOnlineSensorsIdBySensValue(status.sensorsMask);
            if (dataLogging)
                dataLogging->setDefaultActiveLoggingData();
        }
        if (recording && runIsShown && dataLogging)
            dataLogging->setActiveFirstOnlineId();
        if (setUpIsTheExperiments) {
            device.setOnlineRate(CommonFunctions::getRate(status.rateCode));
            device.setOnlineSamples(CommonFunctions::samplesCodeToNum(status.samplesCode));
        }
    }

    device.setDevType(CommonFunctions::versionCodeToString(status.devTypeCode));
    device.setMainMode(status.mainMode, runIsShown);
    // Samples that came before this status, now the run's: read against the
    // columns this status set, after the rows it emptied.
    for (const QString &held : device.releaseHeldSamples())
        onlineData(held);
    device.setSnNumber(status.serialNumber());
    if (serialNumber && serialNumber->isSerialNumberView())
        MyApp::to().snNumberEventHandler.raise(SnNumberArgs(status.serialNumber()));
    device.setDeviceStatus(status);
}

// ---- sensor ids, values and samples -----------------------------------------

std::optional<double> Talvane::convertedReading(const QString &text, qsizetype offset, const SensorData &entry)
{
    const auto raw = Sensors::rawReading(text, offset, entry);
    if (!raw)
        return std::nullopt;
    return Sensors::convert(*raw, entry);
}

void Talvane::getAllSensorsId(const QString &payload)
{
    QList<qint64> ids;
    for (qsizetype i = 0; i + 1 < payload.size(); i += 2) {
        bool ok = false;
        const int id = payload.mid(i, 2).toInt(&ok, 16);
        if (ok)
            ids.append(id);
    }
    // The device's sensors are the columns of an experiment still to be
    // recorded; one with rows (recorded, downloaded, opened) keeps its own.
    DeviceController &device = DeviceController::to();
    if (device.onlineData().isEmpty())
        device.setSensorsId(ids);
    else
        device.setDeviceSensorsId(ids);
}

void Talvane::sensorValuesTalvane()
{
    DeviceController &device = DeviceController::to();
    QList<SensorData> entries;
    // No value: nothing has been read of these sensors (no device, or its
    // values not yet answered), and a made-up one would show as measured.
    for (qint64 id : device.sensorsId())
        entries.append(Sensors::getSensorData(id));
    device.replaceSensorsData(entries);
}

void Talvane::sensorValues(const QString &text)
{
    // The list is replaced in one step: an observer never sees it empty or half built.
    DeviceController &device = DeviceController::to();
    QList<SensorData> entries;
    qsizetype offset = 0;
    for (qint64 id : device.sensorsId()) {
        if (offset >= text.size())
            break;
        SensorData entry = Sensors::getSensorData(id);
        const auto value = convertedReading(text, offset, entry);
        if (!value)
            break; // a reading cut short is ignored, never read past the end
        entry.value = *value;
        offset += 2 * entry.bytes.value_or(2);
        entries.append(entry);
    }
    device.replaceSensorsData(entries);
}

void Talvane::onlineData(const QString &text)
{
    DeviceController &device = DeviceController::to();
    // The mask and the sample number are four hex digits each; a sample whose
    // head is anything else is no sample.
    if (text.size() < 8 || !Hex::isHex(QStringView(text).left(8)))
        return;
    device.liveSampleCame();
    const qint64 sampleNumber = text.mid(4, 4).toLongLong(nullptr, 16);
    // A sample of a run whose fate a status has still to tell (the
    // connection's first, or that of a run started on the device) waits for
    // that answer, and so does one of a run the device records beside the
    // experiment on screen, until the run ends or the user makes room for it.
    switch (device.liveSampleFate()) {
    case DeviceRun::SampleFate::Drop:
        return;
    case DeviceRun::SampleFate::Hold:
        device.holdLiveSample(text);
        return;
    case DeviceRun::SampleFate::Land:
        // A sample while the device is taken as idle: a run began on the
        // device itself, a new experiment whose status says its set-up.
        // So is a sample numbered back while the run on screen is taken as
        // recorded: that run's end was lost, and this is another run's.
        if (device.mainMode() != QLatin1String("01")) {
            device.runStartedOnDevice(text);
            return;
        }
        switch (device.liveSampleOrder(sampleNumber, text)) {
        case DeviceController::SampleOrder::StartsAnotherRun:
            device.runStartedOnDevice(text);
            return;
        case DeviceController::SampleOrder::Repeats:
            qCInfo(lcTalvane) << "sample" << sampleNumber << "came again: the row is there already";
            return;
        case DeviceController::SampleOrder::Follows:
            break;
        }
        break;
    }
    const QString bits = maskBitsLeastFirst(text.left(4), 32);
    OnlineData row;
    row.sampleNumber = sampleNumber;
    const auto &ids = device.sensorsId();
    QList<qint64> present;
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (i < bits.size() && bits[i] == QLatin1Char('1'))
            present.append(ids[i]);
    // Each reading goes under its own sensor's column of the run, and a column
    // whose sensor the sample lacks gets an empty reading: a sample without a
    // sensor in the middle of the run's list puts no later value a column early.
    // Without columns yet, the sample's own sensors are the columns.
    const QList<qint64> &runColumns = device.onlineSensorsId().isEmpty() ? present : device.onlineSensorsId();
    const auto &columns = sampleColumns(runColumns);
    std::vector<std::optional<double>> values(size_t(columns->size()));
    qsizetype offset = 8;
    qsizetype reached = 0; // columns up to the last one with a reading
    for (qint64 id : present) {
        if (offset >= text.size())
            break;
        const qsizetype k = runColumns.indexOf(id);
        const SensorData entry = k >= 0 ? (*columns)[k] : Sensors::getSensorData(id);
        const auto value = convertedReading(text, offset, entry);
        if (!value)
            break; // a reading cut short ends the sample
        offset += 2 * entry.bytes.value_or(2);
        if (k < 0)
            continue; // a sensor the run does not record
        values[size_t(k)] = *value;
        reached = std::max(reached, k + 1);
    }
    for (qsizetype k = 0; k < reached; ++k)
        row.data.appendValue(columns, values[size_t(k)]);
    device.addOnlineData(row);
    device.liveSampleLanded(text);
    if (auto *dataLogging = DataLoggingHooks::find())
        dataLogging->sampleReceived();
}

} // namespace brenlow
