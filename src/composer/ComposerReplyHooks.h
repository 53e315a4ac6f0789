#pragma once

namespace brenlow {

class ComposerController;

// Registers what the device layer asks of the composer (see ComposerHooks).
void installComposerReplyHooks(ComposerController &composer);

} // namespace brenlow
