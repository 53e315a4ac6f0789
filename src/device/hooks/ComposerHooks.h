#pragma once

#include "core/Registry.h"

namespace brenlow {

// What the device layer asks of the composer: a status reply during a melody
// upload ends it. The composer installs it when the application is built.
class ComposerHooks {
public:
    virtual ~ComposerHooks() = default;
    static ComposerHooks *find() { return Registry::find<ComposerHooks>(); }

    virtual void takeUploadStatus() = 0;
    // The device never answered the melody packet: the upload ends.
    virtual void uploadUnanswered() = 0;
    // The device never answered the request for its melody: the download ends.
    virtual void downloadUnanswered() = 0;
    // The link went: a melody upload or download in progress ends.
    virtual void linkLost() = 0;
};

} // namespace brenlow
