/*
 * Keeps a list of experiments and serves them to the host as list entries and numbered packets.
 * New ones enter through keep(), either directly with their data or from add(), which first builds
 * the samples from the synthetic signals. A download is a small state machine: the start command
 * selects an experiment and rewinds, the packet commands move and read that position, and
 * terminating or clearing drops the selection. The experiment count in the device state can be
 * lowered from outside, so the list is cut to it before a command is handled or an experiment is
 * stored.
 */
#include "StoredExperimentsSubsystem.h"

#include "RecordingSubsystem.h"
#include "SensorSignals.h"
#include "StatusSubsystem.h"

#include "protocol/SenderParser.h"

#include <QTimeZone>

#include <algorithm>

namespace brenlow::devsim {

namespace {

constexpr quint8 kTalvaneType = 0xa3;

// Two decimal digits sent as one byte, as 24 is sent as 0x24.
char decimalByte(int value)
{
    // Only the last two digits survive (123 gives 0x23), so the year less 2000 must stay within 0
    // to 99.
    return char(((value / 10) % 10) << 4 | (value % 10));
}

// Day, month, year - 2000, hour, minute, second; zeros when there is no date.
// Decimal digits, or plain numbers when `plain`.
QByteArray dateBytes(const std::optional<QDateTime> &utc, bool plain)
{
    if (!utc)
        return QByteArray(6, '\0');
    const QDate d = utc->date();
    const QTime t = utc->time();
    const int fields[] = {d.day(), d.month(), d.year() - 2000, t.hour(), t.minute(), t.second()};
    QByteArray out;
    for (int f : fields)
        out.append(plain ? char(f) : decimalByte(f));
    return out;
}

// False, with the reason in `error` when one is asked for.
bool refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

void appendWord(QByteArray &out, int value)
{
    // Most significant byte first: 748 goes out as 02 ec.
    out.append(char((value >> 8) & 0xff)).append(char(value & 0xff));
}

} // namespace

std::vector<quint8> StoredExperimentsSubsystem::opcodes() const
{
    return {Command::DOWNLOAD_STORED_DATA, Command::DOWNLOAD_ALL_RECORDING_INFORMATION,
            Command::DOWNLOADING_NEXT_PACKET, Command::DOWNLOADING_PREVIOUS_PACKET,
            Command::DOWNLOADING_TERMINATE, Command::CLEAR_LAST, Command::CLEAR_ALL};
}

// A factory reset (or a smaller count set by hand) forgets the newest ones.
void StoredExperimentsSubsystem::forgetPastCount(const DeviceState &state)
{
    // A count larger than the list changes nothing here. Cutting the list ends a running download,
    // as its index may now lie past the end.
    if (state.experimentsCount < m_experiments.size()) {
        m_experiments.resize(state.experimentsCount);
        m_downloading = -1;
    }
}

bool StoredExperimentsSubsystem::add(DeviceState &state, const std::vector<quint8> &ids, quint8 rateCode,
                                     int samples, std::optional<QDateTime> startUtc, QString *error)
{
    auto fail = [error](const QString &why) { return refuse(error, why); };
    if (samples < 1 || samples > 0xffff)
        return fail(QStringLiteral("an experiment holds 1 to 65535 samples"));
    if (ids.empty())
        return fail(QStringLiteral("an experiment records at least one sensor"));
    quint32 mask = 0;
    for (quint8 id : ids) {
        const auto at = std::find(state.sensorIds.begin(), state.sensorIds.end(), id);
        const auto position = at - state.sensorIds.begin();
        if (at == state.sensorIds.end() || position >= 16)
            return fail(QStringLiteral("sensor %1 is not among the device's first 16 sensors").arg(id));
        // Bit i stands for position i in the device's list, not for the id: the third sensor sets
        // 0x0004. An id given twice sets the same bit and is recorded once.
        mask |= 1u << position;
    }
    if (startUtc && (startUtc->date().year() < 2000 || startUtc->date().year() > 2099))
        return fail(QStringLiteral("the date's year lies from 2000 to 2099"));

    Experiment e;
    e.mask = quint16(mask);
    e.rateCode = rateCode;
    e.samples = samples;
    e.startUtc = startUtc;
    const int interval = RecordingSubsystem::intervalMs(rateCode);
    for (int i = 0; i < samples; ++i) {
        // The first sample lies one interval after the start: at 100 ms the times are 100, 200,
        // 300. A rate code without a positive interval is spaced by 1000 ms.
        const qint64 at = qint64(i + 1) * (interval > 0 ? interval : 1000);
        // At rate 00 each sample is preceded by its own time, counted from the start of the year
        // 2000 when the experiment has no date.
        if (rateCode == 0x00)
            e.data += manualLead((startUtc ? *startUtc : QDateTime::fromSecsSinceEpoch(946684800, QTimeZone::utc()))
                                     .addMSecs(at));
        e.data += RecordingSubsystem::values(state, mask, at);
    }
    // Room is checked only in keep(), after the samples are built, so a full memory stores nothing
    // but still costs that work.
    return keep(state, std::move(e), error);
}

bool StoredExperimentsSubsystem::keep(DeviceState &state, Experiment experiment, QString *error)
{
    forgetPastCount(state);
    if (int(m_experiments.size()) >= kMaxExperiments)
        return refuse(error, QStringLiteral("the memory holds %1 experiments at most").arg(kMaxExperiments));
    m_experiments.push_back(std::move(experiment));
    // The count fits one byte because the list stops at 255. Writing it back also replaces a count
    // that was set higher than the list.
    state.experimentsCount = quint8(m_experiments.size());
    return true;
}

bool StoredExperimentsSubsystem::hasRoom(const DeviceState &state)
{
    forgetPastCount(state);
    return int(m_experiments.size()) < kMaxExperiments;
}

QByteArray StoredExperimentsSubsystem::manualLead(const QDateTime &takenUtc)
{
    return dateBytes(takenUtc, false);
}

int StoredExperimentsSubsystem::packetCount(int index) const
{
    const qsizetype size = m_experiments.at(std::size_t(index)).data.size();
    const qsizetype first = kPacketPayloadBytes - kHeaderBytes;
    const qsizetype later = kPacketPayloadBytes - kPacketHeadBytes;
    // Packet 0 holds 763 - 16 = 747 data bytes and later ones 763 - 3 = 760. An experiment without
    // data still has one packet.
    if (size <= first)
        return 1;
    // Rounds up: 1507 bytes fill two packets exactly, 1508 need a third.
    return 1 + int((size - first + later - 1) / later);
}

QByteArray StoredExperimentsSubsystem::packetPayload(int index, int n, quint8 deviceType) const
{
    const Experiment &e = m_experiments.at(std::size_t(index));
    QByteArray p;
    p.reserve(kPacketPayloadBytes);
    p.append('\0');
    appendWord(p, n);
    qsizetype from = 0;
    if (n == 0) {
        appendWord(p, e.mask);
        p.append(char(e.rateCode));
        appendWord(p, e.samples);
        // For this one device type the date goes out as plain numbers, so day 24 is 0x18 here but
        // 0x24 in the list entry.
        p.append(dateBytes(e.startUtc, deviceType == kTalvaneType));
        p.append(QByteArray(2, '\0'));
    } else {
        // Skips the shorter data part of packet 0, then the full later ones: packet 2 starts at
        // 747 + 760 = 1507.
        from = (kPacketPayloadBytes - kHeaderBytes) + qsizetype(n - 1) * (kPacketPayloadBytes - kPacketHeadBytes);
    }
    if (from < e.data.size())
        p.append(e.data.mid(from, kPacketPayloadBytes - p.size()));
    // The rest of the last packet is whatever the memory holds: zeros here.
    p.append(QByteArray(kPacketPayloadBytes - p.size(), '\0'));
    return p;
}

QByteArray StoredExperimentsSubsystem::listPayload(int index) const
{
    const Experiment &e = m_experiments.at(std::size_t(index));
    QByteArray p;
    p.reserve(kListPayloadBytes);
    // Numbered from 1, as the download command expects.
    p.append(char(index + 1));
    appendWord(p, e.mask);
    p.append(char(e.rateCode));
    appendWord(p, e.samples);
    p.append(dateBytes(e.startUtc, false));
    p.append(QByteArray(2, '\0'));
    return p;
}

void StoredExperimentsSubsystem::statusEvent(quint8 event, DeviceContext &device)
{
    // A copy, so the event code marks this reply alone and the device's own stays as it was.
    DeviceState reported = device.state();
    reported.eventCode = event;
    device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(reported));
}

void StoredExperimentsSubsystem::handle(quint8 opcode, QByteArrayView payload, DeviceContext &device)
{
    DeviceState &state = device.state();
    forgetPastCount(state);
    switch (opcode) {
    case Command::DOWNLOAD_ALL_RECORDING_INFORMATION:
        for (int i = 0; i < int(m_experiments.size()); ++i)
            device.reply(kListOpcode, listPayload(i));
        break;
    case Command::DOWNLOAD_STORED_DATA: {
        // Read as unsigned, so experiments 128 to 255 can be reached. An empty payload counts as 0
        // and is ignored like any unknown number, leaving a running download untouched.
        const int number = payload.isEmpty() ? 0 : quint8(payload[0]);
        if (number < 1 || number > int(m_experiments.size()))
            break; // no such experiment: nothing to send
        m_downloading = number - 1;
        // Before the first packet, so the next request sends packet 0.
        m_packet = -1;
        statusEvent(0x44, device);
        break;
    }
    case Command::DOWNLOADING_NEXT_PACKET:
    case Command::DOWNLOADING_PREVIOUS_PACKET: {
        if (m_downloading < 0)
            break;
        // Stops at the last packet, which further "next" requests repeat. "Previous" leaves the
        // position alone unless nothing was sent yet, when it too starts at packet 0.
        if (opcode == Command::DOWNLOADING_NEXT_PACKET || m_packet < 0)
            m_packet = std::min(m_packet + 1, packetCount(m_downloading) - 1);
        device.reply(kPacketOpcode, packetPayload(m_downloading, m_packet, state.deviceType));
        break;
    }
    case Command::DOWNLOADING_TERMINATE:
        m_downloading = -1;
        m_packet = -1;
        statusEvent(0x48, device);
        break;
    case Command::CLEAR_LAST:
        if (!m_experiments.empty())
            m_experiments.pop_back();
        // Ends the download even if it was of another experiment; the host has to ask for it
        // again.
        m_downloading = -1;
        state.experimentsCount = quint8(m_experiments.size());
        break;
    case Command::CLEAR_ALL:
        m_experiments.clear();
        m_downloading = -1;
        state.experimentsCount = 0;
        break;
    default:
        break;
    }
}

} // namespace brenlow::devsim
