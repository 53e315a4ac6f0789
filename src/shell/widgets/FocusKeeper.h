#pragma once

namespace brenlow {

// After a control acts, the keyboard stays on it, also where the action makes
// the screen build that control anew: a row, a toolbar or a dialog's list that
// a controller's change rebuilds deletes or hides the control that holds the
// focus, and the toolkit would hand the focus to whatever comes next in the
// window (or to nothing). So when the focus widget goes (deleted, or hidden
// with its part of the screen) and, by the turns of the event loop that
// follow, a widget of the same objectName has taken its place under the same
// parent (or the nearest of its former ancestors that still lives), the focus
// goes to that successor: the one at the same position among the widgets of
// that name there. Its mark follows the focus ring's rule for a focus the
// program gives (FocusRing): after a key it shows, after a click it does not.
//
// A control that stands where controls of other names stood once one of
// them acted (the comparison a rule row shows once one of its offered
// comparisons was pressed) names them in its dynamic property
// kTakesPlaceOf (a QStringList): it counts as their successor too.
//
// The focus is moved only inside the layer it was in (a page, a dialog's
// focus scope, a popup) while that layer is still shown and still holds the
// focus, or nothing does: a closed page or dialog, or a focus another layer or
// window took meanwhile, is left as it is. So is a focus that the user's input
// gave after the control went (a click into a field before its successor
// showed): the user's choice is never taken back.
namespace FocusKeeper {

inline constexpr const char *kTakesPlaceOf = "brenlowTakesPlaceOf";

// Starts following the application's focus (once per application).
void followApplication();

} // namespace FocusKeeper

} // namespace brenlow
