#pragma once

class QWidget;

namespace brenlow {

// Under X a window of another process embedded in ours (the block editor's)
// covers everything that our window draws into its own surface: an overlay
// drawn there (a message, a notice) would stand under it, out of sight. Such
// an overlay takes a native window of its own while its window holds a
// foreign window in sight, raised over it whenever either shows; elsewhere
// (another page, the offscreen platform, where nothing is embedded) it stays
// drawn into the window's surface as any widget is. A native overlay's window
// goes when the overlay hides, and the next show decides again.
namespace OverForeignWindows {

// What a pointer over the overlay's native window reaches.
enum class Pointer {
    // What lies under the overlay (a message takes no press).
    PassesThrough,
    // The overlay and its controls (a notice's buttons).
    Taken,
};

// Keeps `overlay` in sight over the foreign windows of its window.
void keepInSight(QWidget *overlay, Pointer pointer);

// Marks `host`, a native widget whose window another process's window joins:
// the overlays of its window stand over it from the moment it shows or its
// native window is made (again).
void holdsForeignWindow(QWidget *host);

} // namespace OverForeignWindows

} // namespace brenlow
