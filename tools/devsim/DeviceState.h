#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace brenlow::devsim {

// Everything the simulated device reports about itself. Defaults describe an idle
// device with the eleven sensors of the robotics device, firmware 1.06, serial
// number 2023070001 and the factory settings.
struct DeviceState {
    static constexpr quint8 kFactorySettings1 = 0x51; // speaker on, Celsius, cm, auto off 10 min, auto dim 5 min
    static constexpr quint8 kFactorySettings2 = 0x09; // bar rate 1 s, brightness level 2, volume level 2
    static constexpr int kMaxSensors = 17;            // the sensor-id reply has room for 17 ids

    quint8 eventCode = 0x00;
    quint8 deviceType = 0xa3;
    quint16 firmware = 0x0106; // four hex digits read as two decimal numbers: "0106" is 1.06
    quint8 mainMode = 0x00;    // 0 idle, 1 recording, 2 control rules running
    quint8 experimentsCount = 0;
    std::optional<quint32> sensorsMask; // recording set-up, as the 32 bits sent; none: every sensor
    quint8 rateCode = 0x02;
    quint8 samplesCode = 0x01;
    QString serialDigits = QStringLiteral("23070001"); // digits 3-10; the serial number is "20" + these
    quint8 uploadAck = 0x00;
    quint8 animationSlot = 0x00;
    quint8 settings1 = kFactorySettings1;
    quint8 settings2 = kFactorySettings2;
    std::vector<quint8> sensorIds{30, 51, 54, 21, 33, 82, 83, 84, 85, 23, 24};
    // Raw readings pinned by id, sent instead of the synthetic signal.
    std::map<quint8, QByteArray> pinnedRaw;
    // Steady: the signals read as at the clock's zero, so live readings stand
    // still and a recording reads each sample at its own time from its start,
    // and takes a sample only when asked; runs then repeat exactly.
    bool steady = false;

    // The device clock: the time it was last set and the simulator time (ms) then.
    QDateTime clockUtc;
    qint64 clockSetAtMs = 0;

    // The set-up's mask; the status reply, the samples and the stored headers carry
    // its low 16 bits.
    quint32 effectiveSensorsMask() const;
    // The sensors a run records: the first 16 positions of the set-up's mask,
    // all that the sample reply and the stored header can name.
    quint16 recordedSensorsMask() const { return quint16(effectiveSensorsMask() & 0xffff); }
    QDateTime clockAt(qint64 nowMs) const { return clockUtc.addMSecs(nowMs - clockSetAtMs); }
    // What RESET_FACTORY_DEFAULTS does: factory settings, nothing stored, idle.
    void resetToFactory();

    // Sets one field from its text form; false with a reason when the key is
    // unknown or the value does not fit. Keys: event, type, firmware, mode,
    // experiments, mask ("all", 4 or 8 hex digits), rate, samples, serial (8 digits,
    // or 10 beginning with "20"), settings (4 hex digits: byte 1 then byte 2),
    // ack, slot, sensors (comma-separated ids, 1 to 17 of them, each 1-255).
    bool set(const QString &key, const QString &value, QString *error);
    // "key=value" pairs of every field, in the text forms that set() takes, plus
    // the device clock.
    QString describe(qint64 nowMs) const;
};

} // namespace brenlow::devsim
