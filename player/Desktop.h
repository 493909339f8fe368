#pragma once

namespace player {

// Whether the desktop can bring back a minimised window: a Wayland compositor can, and on X11
// only a window manager can. Without one a minimised player would leave the screen black.
bool canRestoreMinimized();

} // namespace player
