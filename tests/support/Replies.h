#pragma once

// The tests' one builder of device replies. The status reply is the simulator's
// own (tools/devsim), so the tests and the simulator never disagree on its layout.

#include "DeviceState.h"

#include <QList>
#include <QString>

namespace brenlow::test {

// A device-to-host frame: "2e69", the opcode, the payload as given, the checksum.
QString replyFrame(quint8 opcode, const QString &payload = {});

// The sensor-id reply (0x82): one byte an id, then zeros up to 17 bytes.
QString sensorIdsReply(const QList<int> &ids);

// The fields of one status reply (0x83) in their hex forms; the payload is what
// the simulator answers for a device in that state. Every field must be hex.
struct StatusFields {
    QString eventCode = "00";
    QString devTypeCode = "a3";
    QString firmware = "0106";
    QString mainMode = "00";
    QString experimentsCount = "00";
    QString sensorsMask = "0007";
    QString rateCode = "02";
    QString samplesCode = "01";
    QString snPart1 = "23";
    QString snPart2 = "07";
    QString snPart3 = "0001";
    QString uploadAck = "01";
    QString animationSlot = "07";
    QString settingsByte1 = "51";
    QString settingsByte2 = "09";

    devsim::DeviceState state() const;
    // The 58 hex characters of the payload.
    QString payload() const;
    QString frame() const;
};

} // namespace brenlow::test
