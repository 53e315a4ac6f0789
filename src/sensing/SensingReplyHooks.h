#pragma once

namespace brenlow {

class SensingController;

// Registers what the device layer asks of the sensing mode (see SensingHooks).
void installSensingReplyHooks(SensingController &sensing);

} // namespace brenlow
