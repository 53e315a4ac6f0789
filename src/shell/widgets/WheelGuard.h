#pragma once

class QWidget;

namespace brenlow {

// The wheel over a value control (a closed drop-down, a spin box, a slider)
// belongs to the page under it, not to the control: turning the wheel to
// scroll a dialog or a page must never change a setting on the way. A spin box
// or a slider takes the wheel only while it holds the keyboard focus, which a
// click (or Tab) gives it. A closed drop-down never takes it, whatever has the
// keyboard: it keeps the focus after a choice or after Escape closed its list,
// and a notch there would choose an entry the user never saw; only its open
// list, a window of its own, scrolls. A wheel a control does not take goes on
// to its parents, and the scroll area that holds it scrolls. The wheel alone
// never gives these controls the focus. Scroll bars keep the wheel as always.
//
// Installed once on the application, before its windows are built; a second
// call does nothing. Controls made before it are brought under it too.
void installWheelGuard();

// True for the controls under the guard.
bool isWheelGuarded(const QWidget *widget);

} // namespace brenlow
