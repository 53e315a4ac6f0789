#pragma once

namespace brenlow {

// Return and keypad Enter press the button that holds the keyboard, as Space
// does: one rule for every button of the application (a QAbstractButton: the
// tool buttons, the sensor buttons, a menu's entries, a dialog's push
// buttons), which on their own take Space only. The press is the button's
// click, so a checkable button toggles as it does on Space; a repeated key
// (a held one) presses nothing more, and a key with Ctrl, Alt, Shift or Meta
// is left to whatever uses it.
//
// Qt's own dialogs (a QDialog: the file dialog, a message box) keep their
// rule, in which Return presses the dialog's default button.
namespace ButtonKeys {

// Starts pressing buttons on Return and Enter (once per application).
void followApplication();

} // namespace ButtonKeys

} // namespace brenlow
