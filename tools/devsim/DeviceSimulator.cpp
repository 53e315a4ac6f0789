/*
 * Joins the parts of the simulated device: bytes from the host are cut into frames, each frame is
 * counted, and the subsystem registered for its opcode handles it. Replies are framed here and
 * leave through the fault switches, which decide what the host really gets. Bytes that are not
 * frames go to the shell as typed text, and the shell can feed unwrapped bytes back into the same
 * path.
 */
#include "DeviceSimulator.h"

#include "AnimationMemorySubsystem.h"
#include "ControlRulesSubsystem.h"
#include "RecordingSubsystem.h"
#include "SensingSubsystem.h"
#include "SettingsSubsystem.h"
#include "ShellSubsystem.h"
#include "StatusSubsystem.h"
#include "StoredExperimentsSubsystem.h"

#include "core/Hex.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>

namespace brenlow::devsim {

Q_LOGGING_CATEGORY(lcDevice, "brenlow.devsim")

DeviceSimulator::DeviceSimulator(Scheduler &scheduler, Sink toHost, quint32 seed)
    : m_scheduler(scheduler), m_faults(scheduler, std::move(toHost), seed)
{
    m_state.clockUtc = scheduler.currentDateTimeUtc();
    m_state.clockSetAtMs = scheduler.now();
    addSubsystem(std::make_unique<StatusSubsystem>());
    addSubsystem(std::make_unique<SensingSubsystem>());
    addSubsystem(std::make_unique<SettingsSubsystem>());
    auto animations = std::make_unique<AnimationMemorySubsystem>();
    // The plain pointer is taken before ownership moves to m_subsystems; the object itself stays
    // in place, so it remains valid.
    m_animations = animations.get();
    addSubsystem(std::move(animations));
    auto controlRules = std::make_unique<ControlRulesSubsystem>();
    m_controlRules = controlRules.get();
    addSubsystem(std::move(controlRules));
    DeviceContext &context = *this;
    auto recording = std::make_unique<RecordingSubsystem>(scheduler, context);
    m_recording = recording.get();
    addSubsystem(std::move(recording));
    auto stored = std::make_unique<StoredExperimentsSubsystem>();
    m_stored = stored.get();
    addSubsystem(std::move(stored));
    // A run that ends is kept in the memory, as the device keeps it.
    m_recording->setRunEnded([this](StoredExperimentsSubsystem::Experiment run) {
        return m_stored->keep(m_state, std::move(run), nullptr);
    });
    m_recording->setMemoryFull([this] { return !m_stored->hasRoom(m_state); });
    auto shell = std::make_unique<ShellSubsystem>(
        scheduler, [this](const QByteArray &text) { m_faults.sendText(text); },
        [this](QByteArrayView bytes) { feed(m_unwrapped, bytes); });
    m_shell = shell.get();
    addSubsystem(std::move(shell));
}

DeviceSimulator::~DeviceSimulator() = default;

// If two subsystems claim the same opcode, the one added later gets its frames.
void DeviceSimulator::addSubsystem(std::unique_ptr<Subsystem> subsystem)
{
    for (quint8 opcode : subsystem->opcodes())
        m_byOpcode[opcode] = subsystem.get();
    m_subsystems.push_back(std::move(subsystem));
}

void DeviceSimulator::receive(QByteArrayView bytes)
{
    feed(m_cutter, bytes);
}

// The host's stream and the shell's unwrapped bytes each have their own cutter, so an unfinished
// frame in one cannot mix with the other.
void DeviceSimulator::feed(HostFrameCutter &cutter, QByteArrayView bytes)
{
    // badFrames is a running total, so the frames dropped by this call are the difference.
    const int badBefore = cutter.badFrames();
    cutter.push(
        bytes,
        [this](const HostFrame &frame) {
            // Counting comes before the hold test, so a frame lost to a hold still shows in the
            // counts.
            ++m_received[frame.opcode];
            m_receivedOrder.append(char(frame.opcode));
            qCDebug(lcDevice).noquote() << "host:" << Hex::encode(frame.bytes);
            if (frame.opcode == Command::RESET_FACTORY_DEFAULTS)
                for (const auto &subsystem : m_subsystems)
                    subsystem->factoryReset();
            // Zero loses the frame, a positive count lets it pass and goes down by one, and a
            // negative value means no hold. After "hold 63 2" two frames pass and the third is
            // lost.
            if (int &taken = m_holds[frame.opcode]; taken == 0)
                return;
            else if (taken > 0)
                --taken;
            if (Subsystem *subsystem = m_byOpcode[frame.opcode])
                subsystem->handle(frame.opcode, frame.payload(), *this);
        },
        [this](QByteArrayView typed) { m_shell->type(typed); });
    if (cutter.badFrames() != badBefore)
        qCDebug(lcDevice) << "dropped" << cutter.badFrames() - badBefore << "bad frame(s)";
}

// For frames 63, 63, 66, 63 the count of 63 before 66 is 2. If the second opcode never came, the
// whole record is counted, here 3 for 63.
int DeviceSimulator::framesReceivedBefore(quint8 opcode, quint8 first) const
{
    const qsizetype end = m_receivedOrder.indexOf(char(first));
    return int(m_receivedOrder.left(end < 0 ? m_receivedOrder.size() : end).count(char(opcode)));
}

void DeviceSimulator::reply(quint8 opcode, QByteArrayView payload)
{
    const QByteArray frame = replyFrame(opcode, payload);
    qCDebug(lcDevice).noquote() << "device:" << Hex::encode(frame);
    m_faults.send(frame);
}

} // namespace brenlow::devsim
