#pragma once

#include <QString>
#include <QStringList>

namespace brenlow {

// The small reply handlers of the control and animation replies.
class Velmora {
public:
    // Control rules started / stopped on the device: a note, and the status is
    // asked for, so that its main mode follows.
    static void start();
    static void stop();
    // Reply 0x6d: compared with the control mode's time echo.
    static void timer(const QString &payload);
    // Echo of the if-conditions (0x66): marks a match, then wakes the control upload.
    static void setSensorCondition(const QString &payload);
    // Echo of the then-rows (0x67).
    static void setOutputs(const QString &payload);
    // The animation memory map (0x70).
    static void infoAnimationsMemory(const QString &payload);
    // One packet of an animation or melody read from the device (0x72).
    static void readAnimationFromMemory(const QString &payload);
    // The 8 packets of one slot's thumbnail (0x77), each checked, in order.
    static void readAnimationThumbnailsFromMemory(const QStringList &packets);
};

} // namespace brenlow
