#pragma once

#include <functional>

namespace brenlow {

// The user ends the link by a press in the header (the USB button, the
// connected device tapped in the Bluetooth list). The device's Python shell is
// given back first, as Stop gives it back: an upload under way is cancelled in
// paste mode and nothing of it runs, a stop under way finishes. Only then
// `close` ends the link, unless that device has gone meanwhile.
// With the shell at rest the link ends at once, inside the call.
void endLinkByUser(std::function<void()> close);
// An end of the link by the user waits for the shell: a press meanwhile does
// nothing more, and the USB button shows it.
bool userIsEndingLink();

} // namespace brenlow
