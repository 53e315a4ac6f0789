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
};

} // namespace brenlow
