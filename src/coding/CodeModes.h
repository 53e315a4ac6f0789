#pragma once

namespace brenlow {

// The coding page's layouts: the block editor alone, the Python editor alone
// (editable), or the block editor with the generated Python beside it.
enum class CodeModes { BLOCKLY, PYTHON, BOTH };

} // namespace brenlow
