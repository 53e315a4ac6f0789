#pragma once

#include "Subsystem.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace brenlow::devsim {

// Experiments kept in the device's memory and their download.
// DOWNLOAD_ALL_RECORDING_INFORMATION (0x45) is answered by one list entry 0x55
// per experiment; DOWNLOAD_STORED_DATA (0x44, experiment number) by a status
// reply with event 44, after which DOWNLOADING_NEXT_PACKET (0x46) sends the next
// 767-byte packet 0x54 and DOWNLOADING_PREVIOUS_PACKET (0x47) the same one again.
// DOWNLOADING_TERMINATE (0x48) is answered by a status reply with event 48.
// CLEAR_LAST (0x88) and CLEAR_ALL (0x99) delete the last or every experiment,
// unanswered. The status reply's experiment count follows the list.
class StoredExperimentsSubsystem final : public Subsystem {
public:
    static constexpr quint8 kListOpcode = 0x55;
    static constexpr quint8 kPacketOpcode = 0x54;
    static constexpr int kListPayloadBytes = 14;
    static constexpr int kPacketPayloadBytes = 763;
    static constexpr int kHeaderBytes = 16;   // unused, packet number (2), mask (2), rate, samples (2), date (6), unused (2)
    static constexpr int kPacketHeadBytes = 3; // unused, packet number (2)
    static constexpr int kManualLeadBytes = 6; // before every sample at rate "00"
    static constexpr int kMaxExperiments = 255;

    struct Experiment {
        quint16 mask = 0; // bit i: position i of the device's sensor list
        quint8 rateCode = 0x02;
        int samples = 0;
        std::optional<QDateTime> startUtc; // none: the device's clock was not set
        QByteArray data;                   // the samples, one after the other
    };

    std::vector<quint8> opcodes() const override;
    void handle(quint8 opcode, QByteArrayView payload, DeviceContext &device) override;

    // Records an experiment of the sensors in `ids` (each in the device's list)
    // at a rate code, with its samples read from the synthetic signals, as a
    // run that was never sent live; false with a reason when it cannot be stored.
    bool add(DeviceState &state, const std::vector<quint8> &ids, quint8 rateCode, int samples,
             std::optional<QDateTime> startUtc, QString *error);
    // Keeps an experiment whose data is given (a run recorded live keeps the
    // bytes it sent; its samples from 1 to 65535); false with a reason when
    // the memory is full.
    bool keep(DeviceState &state, Experiment experiment, QString *error);
    // Whether one more experiment can be kept.
    bool hasRoom(const DeviceState &state);
    // The 6 bytes in front of a manual sample: the device clock when it was
    // taken, as day, month, year - 2000, hour, minute, second in decimal digits.
    static QByteArray manualLead(const QDateTime &takenUtc);
    const std::vector<Experiment> &experiments() const { return m_experiments; }
    int packetCount(int index) const;
    // The payload of packet n of experiment `index` (0 based).
    QByteArray packetPayload(int index, int n, quint8 deviceType) const;
    QByteArray listPayload(int index) const;

private:
    void forgetPastCount(const DeviceState &state);
    void statusEvent(quint8 event, DeviceContext &device);

    std::vector<Experiment> m_experiments;
    int m_downloading = -1; // the experiment asked for, or -1
    int m_packet = -1;      // the packet sent last
};

} // namespace brenlow::devsim
