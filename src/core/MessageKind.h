#pragma once

namespace brenlow {

// How long a message for the user stays on screen. A brief one answers what
// the user has just done (a choice refused, a file that could not be read) and
// shows for a moment. A lasting one ends a wait the user may not be watching
// (a device or an experiment that could not be read, a transfer cut off by an
// unplug) or tells why what the user started cannot be heard: it stays until
// it has been read, on whatever page is shown.
enum class MessageKind { Brief, Lasting };

} // namespace brenlow
