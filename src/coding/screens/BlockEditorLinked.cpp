// The block editor of executables that link the web view in (tests, the tour,
// benchmarks): built directly, no module to load.
#include "BlockEditorHost.h"

namespace brenlow {

std::unique_ptr<BlockEditor> createBlockEditor() { return std::make_unique<BlockEditorHost>(); }

} // namespace brenlow
