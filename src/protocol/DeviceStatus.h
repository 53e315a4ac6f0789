#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace brenlow {

// One parsed status reply. The empty status (every text "", no stored
// experiment, no animation slot) stands before the first reply and after every
// connect and disconnect.
struct DeviceStatus {
    // Characters of the payload: the frame without its header, opcode and checksum.
    static constexpr qsizetype payloadLength = 58;

    QString eventCode;
    QString devTypeCode;
    // As cut from the reply; the status handling rewrites it as major.minor.
    QString firmwareVersion;
    // "00" idle, "01" recording, "02" control rules running.
    QString mainMode;
    int experimentsCount = 0;
    QString sensorsMask;
    QString rateCode;
    QString samplesCode;
    QString snPart1;
    QString snPart2;
    QString snPart3;
    // "01" the last upload packet was accepted, "00" not.
    QString uploadAck;
    // "-1" for none.
    QString animationSlot = QStringLiteral("-1");
    QString settingsByte1;
    QString settingsByte2;

    // Cuts the fields from a status payload. None when the payload is shorter
    // than 58 characters or is not hex; characters beyond 58 are not read.
    static std::optional<DeviceStatus> fromPayload(QStringView payload);

    // "20" + the three serial-number parts: ten decimal digits.
    QString serialNumber() const;

    bool operator==(const DeviceStatus &) const = default;
};

} // namespace brenlow
