// SPDX-License-Identifier: Apache-2.0
#pragma once

class QWidget;

namespace player {

// An X display that no window manager manages: nothing answers the system's close (Alt+F4) or
// brings back a minimised window. Asked anew each time, since a window manager may start or
// end while the player runs.
bool isBareX11();

// Whether the desktop can bring back a minimised window. On X11 only a window manager can; on
// Wayland the compositors that have no minimise (sway and the like) cannot. Where nothing can,
// a minimised player would leave the screen black.
bool canRestoreMinimized();

// Ends the program with a line on standard error once window's X window is destroyed from
// outside (a task manager's kill, xdotool windowclose): Qt does not notice, and the program
// would run on with nothing on the screen and nothing to take input.
void endWhenDestroyedByForce(QWidget *window);

} // namespace player
