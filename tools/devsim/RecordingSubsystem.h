#pragma once

#include "StoredExperimentsSubsystem.h"
#include "Subsystem.h"

#include "core/Scheduler.h"

#include <functional>

namespace brenlow::devsim {

// Live recording. SETUP_RECORDING (0x11) keeps the sensor mask (all 32 bits
// sent), the rate code and the samples code, and is answered by a status reply.
// START_LOGGING (0x22) sets main mode 01, answers with a status reply, then
// sends one sample (reply 0x84) of the synthetic signals every interval of the
// rate until the set-up's count is reached; the device then goes back to mode 00
// and reports it with a status reply nobody asked for. STOP_LOGGING (0x33) ends a
// run the same way. At rate "00" (manual) samples are taken one by one with
// takeSample(); in fast mode samples follow each other without waiting. A run
// that ends with samples (by its count or by a Stop) is kept in the device's
// memory (the run-ended callback) with the very values its samples sent, so
// that its download reads what was shown live. loseEdges() keeps a run's
// first or last samples off the link (still kept in the memory), as a link
// that loses them would; stopOnDevice() ends a run on the device's button. takeUp() makes the device one
// that is already recording, as a device is when its cable is plugged in
// mid-run; the samples taken before then are kept as measured at their times.
// startOnDevice() is a run started now by the device's own button: the device
// reports its new mode with a status reply nobody asked for, as it does when a
// run ends, so that a connected host learns the run and its set-up.
//
// The sample reply and the stored header name the sensors with 16 mask bits,
// so a run records the sensors at the first 16 positions of the device's list
// only, live and stored alike (a set-up naming others is logged). With the
// memory full (kMaxExperiments kept), a run is refused at its start, and one
// that cannot be kept at its end is lost: either status reply then carries
// event 24 (memory full), and the log says so.
class RecordingSubsystem final : public Subsystem {
public:
    static constexpr quint8 kSampleOpcode = 0x84;

    RecordingSubsystem(Scheduler &scheduler, DeviceContext &device);
    ~RecordingSubsystem() override;

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    bool isRecording() const { return m_recording; }
    // Takes one sample now; false when no run is going.
    bool takeSample();
    void setFast(bool fast);
    // A run already going with the current set-up, `taken` samples of it already
    // taken: main mode 01, the next sample numbered `taken`, no status reply
    // (nobody asked). Nothing happens while a run is going.
    void takeUp(int taken);
    // A run started by the device's own button, announced by a status reply
    // (see above); false, with event 24 reported, when the memory is full.
    bool startOnDevice();
    // The run ends unannounced and unkept (its mode set to another by hand).
    void drop();
    // The device's own button ends the run going: it is kept (as far as the
    // memory has room) and reported with a status reply nobody asked for, as a
    // run that reaches its count is. False when no run is going.
    bool stopOnDevice();
    // A link that loses the edges of a run: its first `first` and its last
    // `last` samples are taken and kept, but never sent. Set while a run goes,
    // they apply to it, else to the next run; they end with that run.
    void loseEdges(int first, int last);
    int edgesToLoseFirst() const { return m_loseFirst; }
    int edgesToLoseLast() const { return m_loseLast; }
    // Called when a run with samples ends, with the experiment it leaves: the
    // mask's low 16 bits, the rate code, the samples taken, the device clock at
    // the start, and each sample's values as sent (in manual rate behind the
    // time it was taken). A run keeps 65535 samples at most, as many as the
    // stored header can count. It answers whether the run was kept.
    using RunEnded = std::function<bool(StoredExperimentsSubsystem::Experiment run)>;
    void setRunEnded(RunEnded callback) { m_runEnded = std::move(callback); }
    // Whether the memory has no room for another run.
    void setMemoryFull(std::function<bool()> full) { m_memoryFull = std::move(full); }
    bool isFast() const { return m_fast; }
    int samplesSent() const { return m_sent; }

    // Samples of a run for a samples code: 100, 1000, 10000, and 10 for any other.
    static int samplesForCode(quint8 code);
    // Milliseconds between samples of a rate code (at least 1); 0 for manual
    // sampling and for unknown codes.
    static int intervalMs(quint8 rateCode);
    // The values of the sensors of the mask (bit i: position i of the device's
    // list), in list order, as read at time ms.
    static QByteArray values(const DeviceState &state, quint32 mask, qint64 ms);
    // The payload of reply 0x84: length byte, the mask, the sample number, the
    // values.
    static QByteArray samplePayload(const DeviceState &state, quint16 mask, int number, qint64 ms);

private:
    void start();
    bool memoryFull() const { return m_memoryFull && m_memoryFull(); }
    // A status reply with `event` (0: none) and the state's mode.
    void reportStatus(quint8 event);
    void finish();
    void schedule();
    // Adds one sample's values, taken at simulator time `takenAtMs`, to the
    // run's data while the data has room.
    void keepSample(const QByteArray &values, qint64 takenAtMs);
    void clearKept();
    // The simulator time (ms) at which sample `number` of the run is read.
    qint64 sampleTimeMs(int number) const;

    Scheduler &m_scheduler;
    DeviceContext &m_device;
    bool m_recording = false;
    bool m_fast = false;
    int m_sent = 0;
    int m_target = 0;
    qint64 m_startedAtMs = 0;
    QByteArray m_kept; // the run's data so far
    int m_keptSamples = 0;
    Scheduler::TimerId m_timer = Scheduler::kNoTimer;
    int m_loseFirst = 0;
    int m_loseLast = 0;
    RunEnded m_runEnded;
    std::function<bool()> m_memoryFull;
};

} // namespace brenlow::devsim
