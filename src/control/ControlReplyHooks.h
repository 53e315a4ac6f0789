#pragma once

namespace brenlow {

class ControlController;

// Registers what the device layer asks of the control mode (see ControlHooks).
void installControlReplyHooks(ControlController &control);

} // namespace brenlow
