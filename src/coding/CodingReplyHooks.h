#pragma once

namespace brenlow {

class CodingController;

// Registers what the device layer asks of the coding mode (see CodingHooks).
void installCodingReplyHooks(CodingController &coding);

} // namespace brenlow
