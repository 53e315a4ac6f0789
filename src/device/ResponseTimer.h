#pragma once

#include "core/Scheduler.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace brenlow {

class DeviceController;

// The resend timer of the last command sent with a response timer: until any
// valid reply frame clears DeviceController's needGetResponse, each tick resends
// (the command itself, or what its kind of traffic needs instead), at most
// kMaxResends times; then it gives up. Only the last armed command is resent.
// A tick that finds the answer arriving (its text came within the period)
// neither resends nor counts: the next tick is a period after its last
// character, so a slow link is waited for and a link that stops is not.
class ResponseTimer {
public:
    static constexpr int kMaxResends = 5;
    static constexpr int kDefaultPeriodMs = 400;
    static constexpr int kPacketPeriodMs = 1000;
    static constexpr int kThumbnailPeriodMs = 1500;
    // After the last unanswered download-packet request, one more request.
    static constexpr int kLastPacketRequestDelayMs = 900;
    // Enter keystrokes sent after unanswered commands in Python mode before the
    // shell is stopped.
    static constexpr int kPythonEnterAttempts = 2;

    // The kinds of request whose unanswered or damaged reply is asked for
    // with another request than the command itself.
    static bool isDownloadPacketRequest(const QString &text);
    static bool isAnimationPacketRequest(const QString &text);
    static bool isThumbnailRequest(const QString &text);

    // Starts the periodic timer for `text`; DeviceController keeps its id.
    static Scheduler::TimerId start(DeviceController &device, const QString &text, int periodMs);

private:
    // A tick every period, the first `firstMs` from now; DeviceController
    // keeps the timer's id.
    static Scheduler::TimerId arm(DeviceController &device, std::shared_ptr<QString> kept, int periodMs, int firstMs);
    static void tick(const QPointer<DeviceController> &guard, const std::shared_ptr<QString> &kept, int periodMs);
};

} // namespace brenlow
