/*
 * Applies the host's settings commands to the shared device state and answers each of them. A
 * clock or serial number that is not written in decimal digits leaves the state as it was and is
 * logged, but the reply goes out all the same, so the host is not left waiting.
 */
#include "SettingsSubsystem.h"

#include "StatusSubsystem.h"
#include "core/Hex.h"
#include "protocol/SenderParser.h"

#include <QLoggingCategory>

namespace brenlow::devsim {

Q_LOGGING_CATEGORY(lcSettings, "brenlow.devsim.settings")

namespace {

// A byte written as two decimal digits (0x25 is 25); -1 when a nibble is not one.
int decimalByte(char byte)
{
    const int hi = (quint8(byte) >> 4) & 0xf;
    const int lo = quint8(byte) & 0xf;
    if (hi > 9 || lo > 9)
        return -1;
    return hi * 10 + lo;
}

} // namespace

std::vector<quint8> SettingsSubsystem::opcodes() const
{
    return {Command::SET_DEVICE_SETTINGS, Command::SET_DATE_TIME, Command::SET_SN,
            Command::RESET_FACTORY_DEFAULTS};
}

QDateTime SettingsSubsystem::parseDateTime(QByteArrayView payload)
{
    if (payload.size() != 6)
        return {};
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = decimalByte(payload[i]);
        if (v[i] < 0)
            return {};
    }
    // The payload starts with the day, so the bytes 31 12 24 23 59 58 become 2024-12-31 23:59:58.
    // Digits that are decimal but name no real day, such as 31 02, are caught by the validity
    // check below.
    const QDate date(2000 + v[2], v[1], v[0]);
    const QTime time(v[3], v[4], v[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

void SettingsSubsystem::handle(quint8 opcode, QByteArrayView payload, DeviceContext &device)
{
    DeviceState &state = device.state();
    switch (opcode) {
    case Command::SET_DEVICE_SETTINGS:
        state.settings1 = quint8(payload[0]);
        state.settings2 = quint8(payload[1]);
        device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(state));
        break;
    case Command::SET_DATE_TIME: {
        // The host only waits for some frame; a clock it cannot read is not taken.
        const QDateTime clock = parseDateTime(payload);
        if (clock.isValid()) {
            state.clockUtc = clock;
            // Clock and simulator time are stored as a pair: the time set, and the moment at which
            // it held.
            state.clockSetAtMs = device.nowMs();
        } else {
            qCWarning(lcSettings) << "date and time not taken:" << Hex::encode(payload);
        }
        device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(state));
        break;
    }
    case Command::SET_SN: {
        const QString digits = Hex::encode(payload);
        bool decimal = true;
        for (QChar c : digits)
            decimal = decimal && c.isDigit();
        // A hex digit from a to f means that the byte is not two decimal digits: 0x12 passes, 0x1a
        // does not.
        if (decimal)
            state.serialDigits = digits;
        else
            qCWarning(lcSettings) << "serial number not taken:" << digits;
        device.reply(kSerialReplyOpcode, payload);
        break;
    }
    case Command::RESET_FACTORY_DEFAULTS: {
        state.resetToFactory();
        // Status event 98: the host then asks for the (now empty) animation memory.
        DeviceState reported = state;
        // The event is put into a copy taken after the reset, so the reply shows the factory state
        // and later replies do not repeat the event.
        reported.eventCode = Command::RESET_FACTORY_DEFAULTS;
        device.reply(StatusSubsystem::kReplyOpcode, StatusSubsystem::payload(reported));
        break;
    }
    default:
        break;
    }
}

} // namespace brenlow::devsim
