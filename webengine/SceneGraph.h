#pragma once

namespace webengine {

// Web views draw through Qt Quick's scene graph. Where OpenGL is Mesa's software renderer
// (llvmpipe, softpipe, swrast) or missing, the scene graph's OpenGL path costs a core or
// more for nothing, so Qt Quick's software backend is taken instead; a real GPU keeps
// OpenGL, and QT_QUICK_BACKEND, when set, decides. The display asked is the one Qt will
// use: Wayland (through EGL) when QT_QPA_PLATFORM says so, or, unset, when a compositor
// answers; X (through GLX) otherwise. Call before the QApplication is created:
// the web engine fixes the scene graph's backend while the application starts.
void chooseSceneGraphBackend();

// Whether OpenGL on the X display, as a temporary GLX context reports it, is rendered in
// software. False where there is no X display to ask.
bool isSoftwareOpenGl();
// The same for the Wayland compositor of WAYLAND_DISPLAY, through EGL. False without one.
bool isSoftwareWaylandOpenGl();

} // namespace webengine
