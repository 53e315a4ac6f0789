#pragma once

#include "host/HostApi.h"

#include <QString>

namespace brenlow::WindowActions {

// The application's side of the window-control kit. The host executable exports
// the window-control table and its message functions under fixed names; they are
// looked up once in the running executable. Without a host (another executable,
// a test without one) every call does nothing and returns false.
//
// The actions are queued on the window's event queue and carried out when the
// host's event loop delivers them. Positions and sizes are logical pixels.

// The host's table, or null without a host.
const BrenlowWindowApi *table();

// Moves and sizes the window; `flags` are WINDOW_POS_* (keep size, keep
// position, show).
bool setPosition(int x, int y, int width, int height, int flags = 0);
// Size only, keeping the position.
bool setSize(int width, int height);
// The smallest size the user can give the window (both sides non-zero).
bool setMinimumSize(int width, int height);
bool setTitle(const QString &title);
// Repaints the embedded view.
bool refresh();
bool maximize();
// Shows the window without moving or sizing it, then repaints the view. A
// window that is not showable stays hidden.
bool show();
// Moves the window with the pointer (from a press on a custom title area).
bool drag();

} // namespace brenlow::WindowActions
