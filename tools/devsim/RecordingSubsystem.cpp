/*
 * Simulates one recording run at a time, from set-up to stored experiment. Host commands and
 * device-side calls share the same run state, guarded by m_recording: start() or takeUp() opens a
 * run, schedule() arms a one-shot timer, and takeSample() sends and keeps a sample, then arms the
 * next. The end comes through finish(), which hands the kept bytes to the run-ended callback and
 * reports, or through drop(), which discards them in silence. Rate and mask are read from the
 * device state again at each sample, so they have to stay the same while a run goes.
 */
#include "RecordingSubsystem.h"

#include "SensorSignals.h"
#include "StatusSubsystem.h"

#include "protocol/SenderParser.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcSimRecording, "brenlow.devsim.recording")

namespace brenlow::devsim {

namespace {
constexpr int kSetupPayloadBytes = 15; // mask (4), rate, samples, 9 zero bytes
// Must match what samplePayload() writes before the values: 1 + 2 + 2 = 5. takeSample() cuts this
// many bytes off to get the part that is stored.
constexpr int kSampleHeadBytes = 5;    // length, mask (2), sample number (2)
constexpr int kMaxKeptSamples = 0xffff;
constexpr quint8 kMemoryFullEvent = 0x24;
} // namespace

RecordingSubsystem::RecordingSubsystem(Scheduler &scheduler, DeviceContext &device)
    : m_scheduler(scheduler), m_device(device)
{
}

RecordingSubsystem::~RecordingSubsystem()
{
    // The timer's callback captures this, so it must not outlive the object.
    m_scheduler.cancel(m_timer);
}

std::vector<quint8> RecordingSubsystem::opcodes() const
{
    return {Command::SETUP_RECORDING, Command::START_LOGGING, Command::STOP_LOGGING};
}

int RecordingSubsystem::samplesForCode(quint8 code)
{
    switch (code) {
    case 0x01: return 100;
    case 0x02: return 1000;
    case 0x03: return 10000;
    default: return 10;
    }
}

int RecordingSubsystem::intervalMs(quint8 rateCode)
{
    switch (rateCode) {
    case 0x01: return 60000;
    case 0x02: return 1000;
    case 0x03: return 100;
    case 0x04: return 40;
    case 0x05: return 10;
    case 0x06: case 0x07: case 0x08: return 1; // faster than the clock can tell
    default: return 0;
    }
}

QByteArray RecordingSubsystem::values(const DeviceState &state, quint32 mask, qint64 ms)
{
    QByteArray out;
    // The limit of 32 keeps the shift below within the width of the mask. Mask bits past the end
    // of the sensor list add nothing: mask 0x05 on a list of two sensors yields only position 0.
    for (std::size_t i = 0; i < state.sensorIds.size() && i < 32; ++i) {
        if (!(mask & (1u << i)))
            continue;
        const quint8 id = state.sensorIds[i];
        const auto pinned = state.pinnedRaw.find(id);
        // A pinned reading goes out byte for byte as it is stored and does not change with the
        // time.
        out += pinned != state.pinnedRaw.end() ? pinned->second : SensorSignals::reading(id, int(i), ms);
    }
    return out;
}

QByteArray RecordingSubsystem::samplePayload(const DeviceState &state, quint16 mask, int number, qint64 ms)
{
    const QByteArray v = values(state, mask, ms);
    // The length byte counts the whole frame: header (2), opcode, itself, mask
    // (2), sample number (2), values, checksum.
    const int length = 2 + 1 + 1 + 4 + int(v.size()) + 1;
    QByteArray p;
    p.reserve(length);
    // Only the part after the opcode is built here, though the length covers the whole frame. With
    // 4 bytes of values the length byte is 2 + 1 + 1 + 4 + 4 + 1 = 13, while the payload itself
    // has 1 + 4 + 4 = 9 bytes.
    p.append(char(quint8(length)));
    p.append(char((mask >> 8) & 0xff)).append(char(mask & 0xff));
    p.append(char((number >> 8) & 0xff)).append(char(number & 0xff));
    p.append(v);
    return p;
}

void RecordingSubsystem::handle(quint8 opcode, QByteArrayView payload, DeviceContext &device)
{
    DeviceState &state = device.state();
    switch (opcode) {
    case Command::SETUP_RECORDING:
        // A set-up of the wrong size, or one that arrives during a run, changes nothing but still
        // gets the status reply. Taking it mid-run would change the mask and rate under samples
        // already kept.
        if (payload.size() == kSetupPayloadBytes && !m_recording) {
            const auto *b = reinterpret_cast<const quint8 *>(payload.data());
            // The mask travels most significant byte first: 00 00 00 05 selects positions 0 and 2.
            state.sensorsMask = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
            state.rateCode = b[4];
            state.samplesCode = b[5];
            if (state.effectiveSensorsMask() > 0xffff)
                qCWarning(lcSimRecording) << "set-up mask" << Qt::hex << state.effectiveSensorsMask()
                                       << "names sensors past the 16th position: they are not recorded";
        }
        device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(state));
        break;
    case Command::START_LOGGING:
        if (m_recording) {
            device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(state));
            break;
        }
        // No reply is sent here, because start() sends its own, whether the run begins or is
        // refused.
        start();
        break;
    case Command::STOP_LOGGING:
        if (m_recording)
            finish();
        else
            device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(state));
        break;
    default:
        break;
    }
}

void RecordingSubsystem::reportStatus(quint8 event)
{
    // The event goes into a copy, so it shows in this one reply and the device's own state keeps
    // its event code.
    DeviceState reported = m_device.state();
    reported.eventCode = event;
    m_device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(reported));
}

void RecordingSubsystem::start()
{
    DeviceState &state = m_device.state();
    if (memoryFull()) {
        qCWarning(lcSimRecording) << "memory full: the run is not started";
        reportStatus(kMemoryFullEvent);
        return;
    }
    m_recording = true;
    m_sent = 0;
    m_target = samplesForCode(state.samplesCode);
    // A steady device counts from zero, so its values depend on the sample number alone and repeat
    // from run to run.
    m_startedAtMs = state.steady ? 0 : m_device.nowMs();
    clearKept();
    state.mainMode = 0x01;
    // The status reply goes out before the first sample is scheduled, so the host sees the new
    // mode first.
    m_device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(state));
    schedule();
}

void RecordingSubsystem::schedule()
{
    // At most one timer is pending. A sample taken by hand in a paced run therefore restarts the
    // wait instead of adding a second chain of samples.
    m_scheduler.cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
    if (!m_recording)
        return;
    const int interval = intervalMs(m_device.state().rateCode);
    if ((!m_fast && interval == 0) || m_device.state().steady)
        return; // manual, or a steady device: a sample is taken when asked for
    // Even a fast run goes through the scheduler, with a delay of 0, rather than looping here, so
    // other due work can run between samples.
    m_timer = m_scheduler.after(m_fast ? 0 : interval, [this] {
        m_timer = Scheduler::kNoTimer;
        takeSample();
    });
}

bool RecordingSubsystem::takeSample()
{
    if (!m_recording)
        return false;
    const DeviceState &state = m_device.state();
    const QByteArray payload = samplePayload(state, state.recordedSensorsMask(), m_sent, sampleTimeMs(m_sent));
    // Kept before the link check below, so a sample lost on the link is still stored.
    keepSample(payload.mid(kSampleHeadBytes), m_device.nowMs());
    // Numbers count from 0: with a target of 10, loseFirst 2 and loseLast 3, samples 0, 1, 7, 8
    // and 9 are not sent. They still advance m_sent, so the host sees a gap in the numbers.
    if (m_sent < m_loseFirst || m_sent >= m_target - m_loseLast)
        qCInfo(lcSimRecording) << "sample" << m_sent << "of" << m_target << "lost on the link";
    else
        m_device.reply(kSampleOpcode, payload);
    ++m_sent;
    if (m_sent >= m_target)
        finish();
    else
        schedule();
    return true;
}

qint64 RecordingSubsystem::sampleTimeMs(int number) const
{
    // The signals are read at the sample's time in the run, so a fast run sends
    // the same values as a paced one.
    const int interval = intervalMs(m_device.state().rateCode);
    // The first sample is due one interval after the start, hence number + 1. Without an interval,
    // samples are placed 1000 ms apart on the signals, whenever they are really taken.
    return m_startedAtMs + qint64(number + 1) * (interval > 0 ? interval : 1000);
}

void RecordingSubsystem::keepSample(const QByteArray &sampleValues, qint64 takenAtMs)
{
    if (m_keptSamples >= kMaxKeptSamples)
        return;
    // A manual sample is stored behind the time the device took it.
    if (m_device.state().rateCode == 0x00)
        m_kept += StoredExperimentsSubsystem::manualLead(m_device.state().clockAt(takenAtMs));
    m_kept += sampleValues;
    ++m_keptSamples;
}

void RecordingSubsystem::clearKept()
{
    m_kept.clear();
    m_keptSamples = 0;
}

void RecordingSubsystem::setFast(bool fast)
{
    m_fast = fast;
    // Rearming makes the change count at once: a run waiting out a 60000 ms interval goes on
    // immediately when turned fast.
    if (m_recording)
        schedule();
}

void RecordingSubsystem::takeUp(int taken)
{
    if (m_recording)
        return;
    DeviceState &state = m_device.state();
    m_recording = true;
    m_sent = taken;
    m_target = samplesForCode(state.samplesCode);
    const int interval = intervalMs(state.rateCode);
    // Sets the start back so that the last sample already taken falls on now: with 3 taken at 1000
    // ms and now at 10000, the start is 7000 and the samples lie at 8000, 9000 and 10000.
    m_startedAtMs = m_device.nowMs() - qint64(taken) * (interval > 0 ? interval : 1000);
    clearKept();
    for (int i = 0; i < taken && m_keptSamples < kMaxKeptSamples; ++i)
        keepSample(values(state, state.recordedSensorsMask(), sampleTimeMs(i)), sampleTimeMs(i));
    state.mainMode = 0x01;
    // As many samples taken as the run has means that it ends here, with its report, and never
    // waits for another.
    if (m_sent >= m_target)
        finish();
    else
        schedule();
}

bool RecordingSubsystem::startOnDevice()
{
    if (m_recording)
        return false;
    if (memoryFull()) {
        qCWarning(lcSimRecording) << "memory full: the run is not started";
        reportStatus(kMemoryFullEvent);
        return false;
    }
    takeUp(0);
    // Before the first sample, which is due one interval later at the earliest.
    reportStatus(0x00);
    return true;
}

void RecordingSubsystem::drop()
{
    m_scheduler.cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
    m_recording = false;
    m_loseFirst = m_loseLast = 0;
    clearKept();
}

bool RecordingSubsystem::stopOnDevice()
{
    if (!m_recording)
        return false;
    finish();
    return true;
}

void RecordingSubsystem::loseEdges(int first, int last)
{
    m_loseFirst = std::max(first, 0);
    m_loseLast = std::max(last, 0);
}

void RecordingSubsystem::finish()
{
    m_scheduler.cancel(m_timer);
    m_timer = Scheduler::kNoTimer;
    m_recording = false;
    m_loseFirst = m_loseLast = 0;
    DeviceState &state = m_device.state();
    state.mainMode = 0x00;
    quint8 event = 0x00;
    if (m_keptSamples > 0 && m_runEnded) {
        StoredExperimentsSubsystem::Experiment run;
        run.mask = state.recordedSensorsMask();
        run.rateCode = state.rateCode;
        run.samples = m_keptSamples;
        run.startUtc = state.clockAt(m_startedAtMs);
        // Moves the bytes out and leaves m_kept empty. m_keptSamples stays until clearKept(),
        // because the warning below still needs it.
        run.data = std::exchange(m_kept, {});
        if (!m_runEnded(std::move(run))) {
            qCWarning(lcSimRecording) << "memory full: the run of" << m_keptSamples << "samples is not kept";
            event = kMemoryFullEvent;
        }
    }
    clearKept();
    reportStatus(event);
}

} // namespace brenlow::devsim
