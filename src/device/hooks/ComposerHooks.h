#pragma once

#include "core/Registry.h"

namespace brenlow {

struct DeviceStatus;

// What the device layer asks of the composer: a status reply during a melody
// upload ends it. The composer installs it when the application is built.
class ComposerHooks {
public:
    virtual ~ComposerHooks() = default;
    static ComposerHooks *find() { return Registry::find<ComposerHooks>(); }

    // A status reply while a melody upload is under way ends it: the device
    // took the melody unless the status answers the upload with a refusal.
    virtual void takeUploadStatus(const DeviceStatus &status) = 0;
    // The device never answered the melody packet: the upload ends.
    // `wentOut`: the link took the packet (only the answer is missing).
    virtual void uploadUnanswered(bool wentOut) = 0;
    // The device never answered the request for its melody: the download ends.
    virtual void downloadUnanswered() = 0;
    // The link went: a melody upload or download in progress ends.
    // `uploadWentOut`: the upload's packet in flight had gone to the link.
    virtual void linkLost(bool uploadWentOut) = 0;
};

} // namespace brenlow
