#pragma once

namespace brenlow {

class ArtController;

// Registers what the device layer asks of the art mode (see ArtHooks).
void installArtReplyHooks(ArtController &art);

} // namespace brenlow
