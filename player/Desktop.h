#pragma once

namespace player {

// An X display that no window manager manages: nothing answers the system's close (Alt+F4) or
// brings back a minimised window. Asked anew each time, since a window manager may start or
// end while the player runs.
bool isBareX11();

// Whether the desktop can bring back a minimised window: a Wayland compositor can, and on X11
// only a window manager can. Without one a minimised player would leave the screen black.
bool canRestoreMinimized();

} // namespace player
