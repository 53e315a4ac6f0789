#pragma once

#include "DeviceState.h"
#include "FaultInjector.h"
#include "HostFrameCutter.h"
#include "Subsystem.h"

#include "core/Scheduler.h"

#include <array>
#include <memory>

namespace brenlow::devsim {

class AnimationMemorySubsystem;
class ControlRulesSubsystem;
class RecordingSubsystem;
class ShellSubsystem;
class StoredExperimentsSubsystem;

// The simulated device: takes the host's bytes, cuts and verifies command frames,
// hands each to the subsystem that answers its opcode, and sends the replies back
// through the fault switches. Subsystems are added one file each; the status,
// sensing and settings parts are there from the start. Frames whose opcode no
// subsystem claims are counted and left unanswered.
class DeviceSimulator final : private DeviceContext {
public:
    using Sink = FaultInjector::Sink;

    DeviceSimulator(Scheduler &scheduler, Sink toHost, quint32 seed = 1);
    ~DeviceSimulator() override;

    void addSubsystem(std::unique_ptr<Subsystem> subsystem);
    // Bytes from the host, in any chunking.
    void receive(QByteArrayView bytes);

    DeviceState &state() override { return m_state; }
    const DeviceState &state() const { return m_state; }
    FaultSwitches &faults() { return m_faults.switches(); }
    const FaultInjector &replyPath() const { return m_faults; }
    // The reply path stalls for `ms` (FaultInjector::pause).
    void pauseReplies(int ms) { m_faults.pause(ms); }
    const HostFrameCutter &cutter() const { return m_cutter; }
    RecordingSubsystem &recording() { return *m_recording; }
    StoredExperimentsSubsystem &storedExperiments() { return *m_stored; }
    AnimationMemorySubsystem &animationMemory() { return *m_animations; }
    ShellSubsystem &shell() { return *m_shell; }
    ControlRulesSubsystem &controlRules() { return *m_controlRules; }
    // A reply the host did not ask for, through the fault switches.
    void sendUnasked(quint8 opcode, QByteArrayView payload) { reply(opcode, payload); }
    // Commands with this opcode: the next `taken` are handled, every one after
    // that is lost (neither handled nor answered) until releaseHolds().
    void hold(quint8 opcode, int taken) { m_holds[opcode] = taken; }
    void releaseHolds() { m_holds.fill(-1); }
    // Verified frames received with this opcode.
    int framesReceived(quint8 opcode) const { return m_received[opcode]; }
    // Verified frames received with `opcode` before the first with `first`
    // (all of them while none with `first` came).
    int framesReceivedBefore(quint8 opcode, quint8 first) const;
    qint64 nowMs() const override { return m_scheduler.now(); }
    QDateTime nowUtc() const override { return m_scheduler.currentDateTimeUtc(); }

private:
    void reply(quint8 opcode, QByteArrayView payload) override;
    // Frames to their subsystems, bytes outside frames to the shell.
    void feed(HostFrameCutter &cutter, QByteArrayView bytes);

    Scheduler &m_scheduler;
    DeviceState m_state;
    HostFrameCutter m_cutter;
    // The payloads of coding messages, cut apart from the line's own stream.
    HostFrameCutter m_unwrapped;
    FaultInjector m_faults;
    std::vector<std::unique_ptr<Subsystem>> m_subsystems;
    std::array<Subsystem *, 256> m_byOpcode{};
    std::array<int, 256> m_received{};
    // The opcodes of the verified frames received, in order.
    QByteArray m_receivedOrder;
    // Per opcode: commands still handled before a hold (-1: no hold).
    std::array<int, 256> m_holds = [] {
        std::array<int, 256> none{};
        none.fill(-1);
        return none;
    }();
    RecordingSubsystem *m_recording = nullptr;
    StoredExperimentsSubsystem *m_stored = nullptr;
    AnimationMemorySubsystem *m_animations = nullptr;
    ShellSubsystem *m_shell = nullptr;
    ControlRulesSubsystem *m_controlRules = nullptr;
};

} // namespace brenlow::devsim
