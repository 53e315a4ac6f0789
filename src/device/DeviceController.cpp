#include "DeviceController.h"

#include "ResponseTimer.h"
#include "service/SerialNumberController.h"

#include "core/Hex.h"
#include "core/MessageTime.h"
#include "protocol/CommonFunctions.h"
#include "protocol/SenderParser.h"
#include "settings/Translations.h"
#include "core/Registry.h"
#include "hooks/ArtHooks.h"
#include "hooks/DataLoggingHooks.h"
#include "protocol/Sensors.h"
#include "UnitLabelRefresh.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcDevice, "brenlow.device")

namespace brenlow {

namespace {

// The data-logging mode, when the application has one.
template<typename F>
void withDataLogging(F f)
{
    if (auto *dataLogging = DataLoggingHooks::find())
        f(*dataLogging);
}

// The word that a run waits aside for room on the page (DeviceRun): taken
// away once that is no longer true (the run shown, ended or out of reach).
const char *const kRunAside = "Device_records_a_run_of_its_own";

// A new connection, or one that ended: the serial-number page hides its password.
void connectionReset()
{
    if (auto *serialNumber = Registry::find<SerialNumberController>(); serialNumber && serialNumber->isSerialNumberView())
        serialNumber->setIsPasswordShow();
}

} // namespace

DeviceController::DeviceController(QObject *parent)
    : QObject(parent),
      m_runWords([](const QString &text) { withDataLogging([&text](DataLoggingHooks &d) { d.showMsg(text); }); },
                 [](const QString &text) { withDataLogging([&text](DataLoggingHooks &d) { d.withdrawMsg(text); }); },
                 [](const QString &text) { return MessageTime::readingMs(text, MessageTime::kLastingMs); })
{
}

DeviceController::~DeviceController() { stopResponseTimer(); }

DeviceController &DeviceController::to() { return Registry::get<DeviceController>(); }

// ---- column ids -------------------------------------------------------------

qint64 DeviceController::idCoefficient_getRealId(qint64 id)
{
    if (id <= 9999)
        return id;
    bool ok = false;
    const qint64 real = QString::number(id).mid(5).toLongLong(&ok);
    return ok ? real : id;
}

qint64 DeviceController::idCoefficient_getCoefficient(qint64 id)
{
    if (id <= 9999)
        return id;
    bool ok = false;
    const qint64 coefficient = QString::number(id).left(5).toLongLong(&ok);
    return ok ? coefficient : id;
}

QString DeviceController::idCoefficient_getDisplayName(qint64 id)
{
    if (id < 10000)
        return Sensors::getSensorDisplayName(id);
    return Sensors::getSensorDisplayName(idCoefficient_getRealId(id)) + QStringLiteral(" (") +
           QString::number(idCoefficient_getCoefficient(id) - 10000) + QLatin1Char(')');
}

bool DeviceController::isNotHex(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return Hex::digitValue(c) < 0; });
}

// ---- connection -------------------------------------------------------------

void DeviceController::setDevice(const QString &deviceId, const QString &deviceName, const QString &connectionType)
{
    const bool connectionMoved =
        m_deviceId != deviceId || m_deviceName != deviceName || m_connectionType != connectionType;
    const bool statusMoved = !(m_deviceStatus == DeviceStatus());
    if (!connectionMoved && !statusMoved)
        return;
    m_deviceId = deviceId;
    m_deviceName = deviceName;
    m_connectionType = connectionType;
    m_deviceStatus = DeviceStatus();
    if (connectionMoved)
        emit connectionChanged();
    if (statusMoved)
        emit deviceStatusChanged();
    emit changed();
}

void DeviceController::resetConnectionFields()
{
    m_deviceId.clear();
    m_deviceName.clear();
    m_connectionType.clear();
    m_devType.clear();
    m_snNumber.clear();
    m_onlineSensorsCode.clear();
    m_deviceStatus = DeviceStatus();
    m_setupTold.reset();
}

void DeviceController::clearDevice()
{
    m_keptSensorsData.reset();
    m_onlineSensorsId.clear();
    m_onlineRate = Rate();
    m_onlineSamples = 0;
    resetOnlineData();
    emit onlineSensorsIdChanged();
    clearForNewConnection();
}

DeviceRun::Screen DeviceController::screen() const
{
    const auto *dataLogging = DataLoggingHooks::find();
    return {!m_onlineData.isEmpty(), dataLogging && dataLogging->isAfterDownload(), m_onlineSensorsId};
}

void DeviceController::clearForNewConnection()
{
    m_requestQueue.clear();
    m_statusWatch.stop();
    runOutOfReach();
    m_run.linkEnded(m_mainMode, m_snNumber, screen());
    m_run.connectionStarted(screen());
    resetConnectionFields();
    m_sensorsId.clear();
    // The experiment on screen keeps the catalogue it was read with; the new
    // device's comes with its sensor ids.
    if (!m_keptSensorsData && !m_onlineData.isEmpty())
        m_keptSensorsData = m_sensorsData;
    m_sensorsData.clear();
    m_experimentsInfo.clear();
    m_mainMode = QStringLiteral("00");
    m_infoAnimationsMemory.clear();
    emit connectionChanged();
    emit deviceStatusChanged();
    emit sensorsIdChanged();
    emit sensorsDataChanged();
    emit experimentsInfoChanged();
    emit mainModeChanged();
    emit infoAnimationsMemoryChanged();
    emit changed();
    connectionReset();
}

void DeviceController::clearDeviceOnConnection()
{
    m_statusWatch.stop();
    runOutOfReach();
    m_run.linkEnded(m_mainMode, m_snNumber, screen());
    resetConnectionFields();
    m_sensorsId.clear();
    m_experimentsInfo.clear();
    m_mainMode = QStringLiteral("00");
    m_infoAnimationsMemory.clear();
    emit connectionChanged();
    emit deviceStatusChanged();
    emit sensorsIdChanged();
    emit experimentsInfoChanged();
    emit mainModeChanged();
    emit infoAnimationsMemoryChanged();
    emit changed();
    connectionReset();
}

// ---- status mirror ----------------------------------------------------------

void DeviceController::setDeviceStatus(const DeviceStatus &status)
{
    ++m_statusReplies;
    if (!(m_deviceStatus == status)) {
        m_deviceStatus = status;
        emit deviceStatusChanged();
        emit changed();
    }
    emit statusReplyRead();
}

void DeviceController::setSnNumber(const QString &snNumber)
{
    if (m_snNumber == snNumber)
        return;
    m_snNumber = snNumber;
    emit changed();
}

void DeviceController::setDevType(const QString &devType)
{
    if (m_devType == devType)
        return;
    m_devType = devType;
    emit changed();
}

void DeviceController::setStopExperimentMsg(const QString &message)
{
    if (m_stopExperimentMsg == message)
        return;
    m_stopExperimentMsg = message;
    emit changed();
}

bool DeviceController::deviceRunIsShown(const DeviceStatus &status) const
{
    // The start Record asked for, taken: the user's run replaces the experiment.
    if (status.mainMode == QLatin1String("01") && m_mainMode != QLatin1String("01") && m_start.awaited())
        return true;
    // A run beginning now: Record empties the screen for its own, and one
    // started on the device itself never takes the place of an experiment.
    if (status.mainMode == QLatin1String("01") && m_mainMode != QLatin1String("01") && !m_run.awaitsFirstStatus())
        return screen().isEmpty();
    // The run on screen is being recorded, yet the device reports another
    // set-up: that run's end was lost, and the device records one of its own.
    if (status.mainMode == QLatin1String("01") && recordsRunOnScreen() && !m_onlineData.isEmpty()
        && !reportsRunOnScreen(status))
        return false;
    return m_run.isShown(status.mainMode, m_mainMode, status.serialNumber(),
                         sensorIdsOfMask(status.sensorsMask).value_or(QList<qint64>()), screen());
}

void DeviceController::setMainMode(const QString &mode)
{
    setMainMode(mode, m_run.isShown(mode, m_mainMode, m_snNumber, m_onlineSensorsId, screen()));
}

void DeviceController::setMainMode(const QString &mode, bool runIsShown)
{
    const bool atConnection = m_run.awaitsFirstStatus();
    const qsizetype heldBefore = m_run.heldCount();
    const bool wasParked = m_run.isParked();
    // The page's own run was being recorded: a status of a run that is not
    // the one on screen says that run ended (its end was lost).
    const bool pageRecorded = recordsRunOnScreen();
    // A full memory reported while the run on screen is recorded, or as it
    // ends: the device may not keep that run whole (Talvane's event "24").
    if (pageRecorded && m_stopExperimentMsg == translate(QStringLiteral("Memory_full")))
        m_lost.memoryFull();
    // Record's start: a recording status takes it (StartBelief).
    const bool startTaken = m_start.statusRead(mode);
    const bool parks = m_run.statusTaken(mode, runIsShown);
    if (parks && !m_runAsideStart)
        m_runAsideStart = m_deviceRunSeen.value_or(Registry::get<Scheduler>().currentDateTime());
    if (!m_run.awaitsStatus())
        m_deviceRunSeen.reset();
    if (wasParked && !m_run.isParked())
        runAsideGone();
    if (mode == QLatin1String("01")) {
        if (!runIsShown) {
            // The device records a run of its own beside an experiment that
            // stays whole, its title included; the run waits aside until the
            // user makes room, and the page's own run is over.
            if (pageRecorded) {
                withDataLogging([](DataLoggingHooks &d) { d.recordingNotRunning(); });
                runOnScreenEnded();
            }
            if (parks)
                sayRunWord(translate(QLatin1String(kRunAside)));
        } else if (atConnection && !m_onlineData.isEmpty()) {
            // The run on screen goes on after its kept rows: the word that it
            // went on in the device's memory alone goes.
            withDataLogging([](DataLoggingHooks &d) { d.recordingResumed(); });
            withdrawRunWord(translate(QStringLiteral("Device_run_goes_on_in_memory")));
        } else {
            // A recording that starts from idle replaces the experiment: no rows,
            // no joined columns, none of its annotations.
            if (m_mainMode == QLatin1String("00")) {
                resetOnlineData();
                // Seen to start on this link: its samples are numbered from
                // its first (LostSamples), and Record's was sent at a known time.
                if (!atConnection)
                    m_lost.runStarted(startTaken ? m_start.startWrittenAtMs() : std::nullopt);
                withDataLogging([startTaken](DataLoggingHooks &d) { d.experimentReplacedByRun(startTaken); });
            }
            // The chart and the default file name carry the start time; a
            // later status of the same run keeps it. A run that waited aside
            // shows under the time it was first seen, as it would have on an
            // empty page.
            const auto titled = [](const QDateTime &start) {
                const QString title = start.toString(QStringLiteral("HH:mm:ss, dd-MM-yyyy"));
                withDataLogging([&](DataLoggingHooks &d) { d.recordingStarted(title); });
            };
            if (m_mainMode != QLatin1String("01"))
                titled(Registry::get<Scheduler>().currentDateTime());
            else if (m_runAsideStart && !m_run.isParked())
                titled(*std::exchange(m_runAsideStart, std::nullopt));
        }
        m_statusWatch.recording();
    } else {
        m_runAsideStart.reset();
        withDataLogging([](DataLoggingHooks &d) { d.recordingNotRunning(); });
        // The page's own run ended: what never came of it is said, first, as
        // the words of the run on screen.
        if (pageRecorded)
            runOnScreenEnded();
        // Samples held of a run that has ended are not shown: the device
        // keeps that run, and the user is told where to find it (unless this
        // status says its memory was full, so the run could not be kept: then
        // "Memory full" is what is said, on whatever page is shown).
        if (heldBefore > 0 && m_stopExperimentMsg != translate(QStringLiteral("Memory_full")))
            sayRunWord(translate(QStringLiteral("Device_run_kept_in_memory")));
    }
    m_statusWatch.statusCame();
    if (m_mainMode == mode) {
        // The page's run ended while the device records one of its own: the
        // page's tools follow.
        if (pageRecorded != recordsRunOnScreen())
            emit changed();
        else
            heldChanged(heldBefore);
        return;
    }
    m_mainMode = mode;
    emit mainModeChanged();
    emit changed();
}

bool DeviceController::reportsRunOnScreen(const DeviceStatus &status) const
{
    return sensorIdsOfMask(status.sensorsMask).value_or(QList<qint64>()) == m_onlineSensorsId
           && status.rateCode.compare(m_onlineRate.code, Qt::CaseInsensitive) == 0;
}

void DeviceController::runAsideGone() { withdrawRunWord(translate(QLatin1String(kRunAside))); }

void DeviceController::sayRunWord(const QString &text)
{
    m_runWords.say(text, Registry::get<Scheduler>().now());
}

void DeviceController::withdrawRunWord(const QString &text)
{
    m_runWords.withdraw(text, Registry::get<Scheduler>().now());
}

void DeviceController::runOnScreenEnded()
{
    const std::optional<qint64> lastRow =
        m_onlineData.isEmpty() ? std::nullopt : std::optional<qint64>(m_onlineData.constLast().sampleNumber);
    const qint64 before = m_lost.count();
    // Read against the device's own pace: the time of day, as its clock runs.
    m_lost.runEnded(lastRow, m_onlineSamples, m_onlineRate.value * 1000.0,
                    Registry::get<Scheduler>().currentDateTimeUtc().toMSecsSinceEpoch());
    if (m_lost.count() > before)
        qCInfo(lcDevice) << "the run on screen ended after sample" << lastRow.value_or(-1) << "of its" << m_onlineSamples
                         << ":" << m_lost.count() - before << "never arrived";
    sayLostSamples();
}

void DeviceController::requestWritten(const QString &text)
{
    m_start.requestWritten(text);
    // The user's Stop: the run may end before its count.
    if (text.startsWith(Command::prefix(Command::STOP_LOGGING), Qt::CaseInsensitive))
        m_lost.stopSent();
}

void DeviceController::runOutOfReach()
{
    m_deviceRunSeen.reset();
    m_runAsideStart.reset();
    m_start.linkEnded();
    const bool aside = m_run.isParked();
    if (aside)
        runAsideGone();
    // The device's run goes on without the link, and the device keeps it: a
    // run waiting aside, one whose samples wait for its status, or the run on
    // screen, whose rows stop at the last sample that came. Whether it has
    // ended is not known, so only that is said.
    if (aside || m_run.heldCount() > 0 || recordsRunOnScreen())
        sayRunWord(translate(QStringLiteral("Device_run_goes_on_in_memory")));
}

void DeviceController::liveSampleCame() { m_statusWatch.sampleCame(); }

DeviceController::SampleOrder DeviceController::liveSampleOrder(qint64 sampleNumber, const QString &text) const
{
    // The rows on screen while the run is recorded are its own.
    if (!recordsRunOnScreen() || m_onlineData.isEmpty())
        return SampleOrder::Follows;
    const qint64 last = m_onlineData.constLast().sampleNumber;
    if (sampleNumber > last)
        return SampleOrder::Follows;
    if (sampleNumber < last)
        return SampleOrder::StartsAnotherRun;
    const bool otherText = m_lastLanded && m_lastLanded->rows == m_onlineData.size()
                           && m_lastLanded->text.compare(text, Qt::CaseInsensitive) != 0;
    return otherText ? SampleOrder::StartsAnotherRun : SampleOrder::Repeats;
}

void DeviceController::liveSampleLanded(const QString &text)
{
    m_lastLanded = LandedSample{m_onlineData.size(), text};
    const qsizetype rows = m_onlineData.size();
    if (rows == 1) {
        const qint64 first = m_onlineData.constFirst().sampleNumber;
        if (first > 0)
            qCInfo(lcDevice) << "the first row is sample" << first;
        m_lost.firstLanded(first);
    }
    if (rows < 2)
        return;
    const qint64 previous = m_onlineData.at(rows - 2).sampleNumber;
    const qint64 number = m_onlineData.at(rows - 1).sampleNumber;
    if (number - previous > 1)
        qCInfo(lcDevice) << "samples" << previous + 1 << "to" << number - 1 << "never arrived";
    m_lost.landed(previous, number);
}

void DeviceController::sayLostSamples()
{
    const qint64 lost = m_lost.toSay();
    if (lost <= 0)
        return;
    // With the memory full the device may not hold the run: only the count is
    // said (beside "Memory full" while that is still read: RunWords).
    const QString key = m_lost.memoryWasFull() ? QStringLiteral("Samples_lost_count")
                                               : QStringLiteral("Samples_lost_on_the_link");
    m_lostWord = translate(key).arg(lost);
    sayRunWord(m_lostWord);
}

void DeviceController::forgetLostSamples()
{
    m_lost.forget();
    // The rows it spoke of are gone: so is the word.
    if (!m_lostWord.isEmpty())
        withdrawRunWord(std::exchange(m_lostWord, QString()));
}

void DeviceController::holdLiveSample(const QString &text)
{
    const qsizetype before = m_run.heldCount();
    m_run.hold(text);
    heldChanged(before);
}

void DeviceController::runStartedOnDevice(const QString &firstSample)
{
    // The run on screen ended (its end was lost): what never came of it is
    // said, and stands with what the status asked now says of the new run.
    if (recordsRunOnScreen())
        runOnScreenEnded();
    if (m_mainMode == QLatin1String("01"))
        qCInfo(lcDevice) << "a sample numbered back while the run on screen was taken as recorded: that run ended, "
                            "a run began on the device; its status is asked";
    else
        qCInfo(lcDevice) << "a sample while the device was taken as idle: a run began on the device; its status is asked";
    const qsizetype before = m_run.heldCount();
    m_deviceRunSeen = Registry::get<Scheduler>().currentDateTime();
    m_run.runStartedOnDevice();
    m_run.hold(firstSample);
    m_statusWatch.askNow();
    heldChanged(before);
}

QStringList DeviceController::releaseHeldSamples()
{
    const qsizetype before = m_run.heldCount();
    QStringList held = m_run.releaseHeld(!m_sensorsId.isEmpty());
    heldChanged(before);
    return held;
}

void DeviceController::heldChanged(qsizetype before)
{
    if ((before > 0) != (m_run.heldCount() > 0))
        emit changed();
}

void DeviceController::setSetupTold(const QList<qint64> &run, const QString &rateCode, qint64 samples)
{
    QList<qint64> sorted = run;
    std::sort(sorted.begin(), sorted.end());
    m_setupTold = ToldSetup{sorted, rateCode.toLower(), CommonFunctions::samplesNumToCode(samples),
                            Registry::get<Scheduler>().now()};
}

bool DeviceController::statusSetupIsOlder(const DeviceStatus &status)
{
    if (!m_setupTold)
        return false;
    QList<qint64> reported = sensorIdsOfMask(status.sensorsMask).value_or(QList<qint64>());
    std::sort(reported.begin(), reported.end());
    // Element by element: an empty list's null data must not reach memcmp.
    const bool reportsTold = std::equal(reported.cbegin(), reported.cend(), m_setupTold->run.cbegin(),
                                        m_setupTold->run.cend()) &&
                             status.rateCode.toLower() == m_setupTold->rateCode &&
                             status.samplesCode == m_setupTold->samplesCode;
    if (reportsTold || Registry::get<Scheduler>().now() - m_setupTold->atMs > kSetupToldBoundMs) {
        m_setupTold.reset();
        return false;
    }
    return true;
}

// ---- sensors ----------------------------------------------------------------

namespace {

// The ids that name a sensor (0 and below stand for none).
QList<qint64> sensorIdsOnly(const QList<qint64> &ids)
{
    QList<qint64> kept;
    for (qint64 id : ids)
        if (id >= 1)
            kept.append(id);
    return kept;
}

} // namespace

void DeviceController::setSensorsId(const QList<qint64> &ids)
{
    const QList<qint64> kept = sensorIdsOnly(ids);
    const bool idsMoved = m_sensorsId != kept;
    const bool onlineMoved = m_onlineSensorsId != kept;
    if (!idsMoved && !onlineMoved)
        return;
    m_onlineSensorsId = kept;
    m_sensorsId = kept;
    // The device's sensors are the recorded columns now, and its catalogue theirs.
    m_keptSensorsData.reset();
    if (idsMoved)
        emit sensorsIdChanged();
    if (onlineMoved)
        emit onlineSensorsIdChanged();
    emit changed();
}

void DeviceController::setDeviceSensorsId(const QList<qint64> &ids)
{
    // The experiment on screen was read with the catalogue about to give way to
    // the new sensors' entries: saving it and reading rows for it need that one.
    if (!m_keptSensorsData && (!m_onlineSensorsId.isEmpty() || !m_onlineData.isEmpty()))
        m_keptSensorsData = m_sensorsData;
    const QList<qint64> kept = sensorIdsOnly(ids);
    if (m_sensorsId == kept)
        return;
    m_sensorsId = kept;
    emit sensorsIdChanged();
    emit changed();
}

void DeviceController::resetSensorsData()
{
    if (m_sensorsData.isEmpty())
        return;
    m_sensorsData.clear();
    emit sensorsDataChanged();
}

void DeviceController::appendSensorData(const SensorData &entry)
{
    m_sensorsData.append(entry);
    emit sensorsDataChanged();
}

void DeviceController::replaceSensorsData(const QList<SensorData> &entries)
{
    if (m_sensorsData == entries)
        return;
    m_sensorsData = entries;
    emit sensorsDataChanged();
}

namespace {

void switchTemperatureUnit(QList<SensorData> &catalogue, bool isC)
{
    for (auto &entry : catalogue) {
        const qint64 id = entry.ID.value_or(-1);
        if (id != 13 && id != 19 && id != 51 && id != 30 && id != 12 && id != 18)
            continue;
        entry.unitKey = isC ? UnitKey::celsius : UnitKey::fahrenheit;
        entry.altUnitKey = isC ? UnitKey::fahrenheit : UnitKey::celsius;
        entry.max = isC ? 125 : 257;
        entry.min = -40;
        entry.refreshLocalizedUnitLabels();
    }
}

void switchDistanceUnit(QList<SensorData> &catalogue, bool isCm)
{
    for (auto &entry : catalogue) {
        const qint64 id = entry.ID.value_or(-1);
        if (id == 25 || id == 84) {
            entry.unitKey = isCm ? UnitKey::centimeter : UnitKey::inch;
            entry.max = isCm ? 420 : 166;
            entry.min = 0;
            entry.refreshLocalizedUnitLabels();
        } else if (id == 85) {
            entry.unitKey = isCm ? UnitKey::centimetersPerSecond : UnitKey::inchesPerSecond;
            entry.refreshLocalizedUnitLabels();
        }
    }
}

} // namespace

void DeviceController::changeSensorsDataTempUnitBySettings(bool isC)
{
    switchTemperatureUnit(m_sensorsData, isC);
    if (m_keptSensorsData)
        switchTemperatureUnit(*m_keptSensorsData, isC);
    Helpers::refreshLocalizedUnitCaches();
}

void DeviceController::changeSensorsDataDistanceUnitBySettings(bool isCm)
{
    switchDistanceUnit(m_sensorsData, isCm);
    if (m_keptSensorsData)
        switchDistanceUnit(*m_keptSensorsData, isCm);
    Helpers::refreshLocalizedUnitCaches();
}

// ---- recording columns and rows ---------------------------------------------

std::optional<QList<qint64>> DeviceController::sensorIdsOfMask(const QString &mask) const
{
    bool ok = false;
    const qulonglong bits = mask.toULongLong(&ok, 16);
    if (!ok || mask.isEmpty())
        return std::nullopt;
    // Base 2, at least 16 digits, reversed: position i holds bit i.
    QString binary = QString::number(bits, 2).rightJustified(16, QLatin1Char('0'));
    std::reverse(binary.begin(), binary.end());
    QList<qint64> ids;
    for (qsizetype i = 0; i < m_sensorsId.size() && i < binary.size(); ++i)
        if (binary[i] == QLatin1Char('1'))
            ids.append(m_sensorsId[i]);
    return ids;
}

void DeviceController::setOnlineSensorsIdBySensValue(const QString &mask)
{
    const auto ids = sensorIdsOfMask(mask);
    if (!ids)
        return;
    const QList<qint64> &online = *ids;
    if (m_onlineSensorsId == online)
        return;
    m_onlineSensorsId = online;
    emit onlineSensorsIdChanged();
    emit changed();
}

void DeviceController::setOnlineSensorsCode(const QString &code)
{
    if (m_onlineSensorsCode == code)
        return;
    m_onlineSensorsCode = code;
    emit changed();
}

void DeviceController::setOnlineSamples(qint64 count)
{
    const qint64 samples = count <= 10 ? 10 : count <= 100 ? 100 : count <= 1000 ? 1000 : 10000;
    if (m_onlineSamples == samples)
        return;
    m_onlineSamples = samples;
    emit changed();
}

void DeviceController::setOnlineRate(const Rate &rate)
{
    if (m_onlineRate == rate)
        return;
    m_onlineRate = rate;
    emit changed();
}

void DeviceController::addOnlineSensorsId(qint64 id)
{
    m_onlineSensorsId.append(id);
    emit onlineSensorsIdChanged();
}

void DeviceController::removeOnlineSensorsId(qint64 id)
{
    if (m_onlineSensorsId.removeOne(id))
        emit onlineSensorsIdChanged();
}

void DeviceController::setOnlineSensorsIdList(const QList<qint64> &ids)
{
    // Element by element: the list's own comparison hands an empty list's
    // null data to memcmp.
    if (std::equal(m_onlineSensorsId.cbegin(), m_onlineSensorsId.cend(), ids.cbegin(), ids.cend()))
        return;
    m_onlineSensorsId = ids;
    emit onlineSensorsIdChanged();
}

void DeviceController::addOnlineData(const OnlineData &row)
{
    withDataLogging([&](DataLoggingHooks &d) { d.sampleAdding(row); });
    m_onlineData.append(row);
    emit onlineDataChanged();
    emit onlineDataAppended(m_onlineData.size() - 1, 1);
}

void DeviceController::replaceOnlineDataList(const QList<OnlineData> &rows)
{
    m_onlineData = rows;
    emit onlineDataChanged();
}

void DeviceController::cropOnlineData(double from, double to)
{
    m_onlineData.removeIf([from, to](const OnlineData &row) {
        return double(row.sampleNumber) < from || double(row.sampleNumber) > to;
    });
    emit onlineDataChanged();
}

void DeviceController::resetOnlineData()
{
    // The screen is emptied: a run the device records aside may show now.
    if (m_run.roomMade()) {
        runAsideGone();
        m_statusWatch.askNow();
    }
    m_onlineData.clear();
    forgetLostSamples();
    // The next rows are read with the device's catalogue.
    m_keptSensorsData.reset();
    resetCoefficientOnlineSensorsId();
    withDataLogging([](DataLoggingHooks &d) { d.samplesCleared(); });
    emit onlineDataChanged();
}

void DeviceController::resetCoefficientOnlineSensorsId()
{
    if (m_onlineSensorsId.removeIf([](qint64 id) { return id > 10000; }) > 0)
        emit onlineSensorsIdChanged();
}

void DeviceController::clearOnline()
{
    m_keptSensorsData.reset();
    m_onlineSensorsCode.clear();
    m_onlineSensorsId.clear();
    m_onlineData.clear();
    forgetLostSamples();
    m_onlineRate = Rate();
    m_onlineSamples = 0;
    emit onlineSensorsIdChanged();
    emit onlineDataChanged();
    emit changed();
}

void DeviceController::editOnlineData(qint64 row, const QString &columnKey, double value)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_onlineData.size(); ++i) {
        if (m_onlineData[i].sampleNumber == row) {
            index = i;
            break;
        }
    }
    if (index < 0 && row >= 0 && row < m_onlineData.size())
        index = qsizetype(row);
    if (index < 0 && row - 1 >= 0 && row - 1 < m_onlineData.size())
        index = qsizetype(row - 1);
    if (index < 0) {
        qCDebug(lcDevice).noquote() << "Unable to resolve edited online data row for " + QString::number(row);
        return;
    }
    OnlineData record = m_onlineData[index];
    qsizetype column = -1;
    bool isId = false;
    const qint64 id = columnKey.toLongLong(&isId);
    if (isId) {
        for (qsizetype i = 0; i < record.data.size() && column < 0; ++i)
            if (record.data.id(i) == id)
                column = i;
    }
    for (qsizetype i = 0; i < record.data.size() && column < 0; ++i)
        if (record.data.column(i).name == columnKey)
            column = i;
    if (column < 0) {
        qCDebug(lcDevice).noquote() << "Unable to resolve edited online data column for " + columnKey;
        return;
    }
    record.data.setValue(column, value);
    withDataLogging([&](DataLoggingHooks &d) { d.sampleEditing(record); });
    m_onlineData[index] = record;
    withDataLogging([](DataLoggingHooks &d) { d.sampleEdited(); });
    emit onlineDataChanged();
}

// ---- stored experiments -----------------------------------------------------

void DeviceController::addExperimentInfo(const ExperimentInformation &info)
{
    m_experimentsInfo.append(info);
    emit experimentsInfoChanged();
    emit changed();
}

void DeviceController::clearExperimentsInfo()
{
    m_experimentsInfo.clear();
    emit experimentsInfoChanged();
    emit changed();
}

void DeviceController::clearLastExperimentInfo()
{
    if (!m_experimentsInfo.isEmpty())
        m_experimentsInfo.removeLast();
    emit experimentsInfoChanged();
    emit changed();
}

void DeviceController::setDownloadPercentage(double percent)
{
    const int rounded = int(std::round(percent));
    if (m_downloadPercentage == rounded)
        return;
    m_downloadPercentage = rounded;
    emit changed();
}

// ---- animation memory -------------------------------------------------------

void DeviceController::setInfoAnimationsMemory(const QString &map)
{
    if (m_infoAnimationsMemory != map) {
        m_infoAnimationsMemory = map;
        emit infoAnimationsMemoryChanged();
        emit changed();
    }
    if (auto *art = ArtHooks::find())
        art->animationMemoryRead(map);
}

// ---- Bluetooth connection flags ---------------------------------------------

void DeviceController::setIsConnecting(bool connecting)
{
    if (m_isConnecting == connecting)
        return;
    m_isConnecting = connecting;
    emit changed();
}

void DeviceController::setIsConnectingUsb(bool connecting)
{
    if (m_isConnectingUsb == connecting)
        return;
    m_isConnectingUsb = connecting;
    emit changed();
}

void DeviceController::setIsUserEndingLink(bool ending)
{
    if (m_isUserEndingLink == ending)
        return;
    m_isUserEndingLink = ending;
    emit changed();
}

void DeviceController::sayInWindow(const QString &key) { emit windowMessage(translate(key)); }

void DeviceController::withdrawWindowMessage(const QString &key) { emit windowMessageWithdrawn(translate(key)); }

void DeviceController::setIsConnectingBleWhenFailedActive(bool active)
{
    if (m_isConnectingBleWhenFailed == active)
        return;
    m_isConnectingBleWhenFailed = active;
    emit changed();
}

void DeviceController::changeConnectingBleWhenFailed()
{
    QPointer<DeviceController> self(this);
    Registry::get<Scheduler>().after(kBleHandshakeWatchdogMs, [self] {
        if (self && self->m_isConnecting && self->m_isConnectingBleWhenFailed) {
            self->m_isConnecting = false;
            self->m_isConnectingBleWhenFailed = false;
            emit self->changed();
        }
    });
}

void DeviceController::setConnectionMsgFailed(const QString &text)
{
    if (m_connectionMsgFailed == text)
        return;
    m_connectionMsgFailed = text;
    // Observers may be rebuilding right now (the device list clears the text as
    // it closes): tell them after this turn of the event loop, if still here.
    QPointer<DeviceController> self(this);
    Registry::get<Scheduler>().after(0, [self] {
        if (self)
            emit self->changed();
    });
}

// ---- response timer ---------------------------------------------------------

void DeviceController::setNeedGetResponse(bool need)
{
    if (m_needGetResponse == need)
        return;
    m_needGetResponse = need;
    if (!need)
        m_requestQueue.waitEnded();
    emit responseStateChanged();
}

void DeviceController::setTryResponseCounter(int count)
{
    if (m_tryResponseCounter == count)
        return;
    m_tryResponseCounter = count;
    emit responseStateChanged();
}

void DeviceController::setTryResponseCounterPython(int count)
{
    if (m_tryResponseCounterPython == count)
        return;
    m_tryResponseCounterPython = count;
    emit responseStateChanged();
}

void DeviceController::startResponseTimer(const QString &text, int durationTimer)
{
    setNeedGetResponse(true);
    setTryResponseCounter(0);
    stopResponseTimer();
    m_responseTimer = ResponseTimer::start(*this, text, durationTimer);
}

void DeviceController::stopResponseTimer()
{
    if (m_responseTimer == Scheduler::kNoTimer)
        return;
    if (auto *scheduler = Registry::find<Scheduler>())
        scheduler->cancel(m_responseTimer);
    m_responseTimer = Scheduler::kNoTimer;
}

// ---- hardware version -------------------------------------------------------

QString Helpers::castingDevType(const QString &devTypeCode)
{
    if (devTypeCode == QLatin1String("af"))
        return QStringLiteral("unknown");
    if (devTypeCode.size() == 2 && devTypeCode[0] == QLatin1Char('a') && devTypeCode[1] >= QLatin1Char('1') &&
        devTypeCode[1] <= QLatin1Char('9'))
        return devTypeCode.mid(1) + QStringLiteral(".01");
    return {};
}

QString Helpers::castingDevType() { return castingDevType(DeviceController::to().deviceStatus().devTypeCode); }

} // namespace brenlow
