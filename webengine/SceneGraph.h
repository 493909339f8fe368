// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace webengine {

// Web views draw through Qt Quick's scene graph. Where OpenGL is Mesa's software renderer
// (llvmpipe, softpipe, swrast) or missing, the scene graph's OpenGL path costs a core or
// more for nothing, so Qt Quick's software backend is taken instead; a real GPU keeps
// OpenGL, and QT_QUICK_BACKEND, when set, decides. The display asked is the one Qt will
// use: Wayland (through EGL) when QT_QPA_PLATFORM says so, or, unset, when a compositor
// answers; X (through GLX) otherwise. Call before the first web view; once the
// QApplication exists, the context that QtWebEngine made for its views to share is asked,
// which costs no second load of the GL driver.
void chooseSceneGraphBackend();

// Before the QApplication is created. Where Qt will draw on an X server that offers no direct
// rendering (neither DRI3 nor DRI2, as Xvfb and most VNC servers), OpenGL could only be Mesa's
// software renderer: Qt Quick's software backend is taken and Qt loads no GL driver at all
// (QT_XCB_GL_INTEGRATION=none), which cost every start its time, for a GL context nothing
// draws with. True when it so chose; chooseSceneGraphBackend() then leaves the choice.
// QT_QUICK_BACKEND or QT_XCB_GL_INTEGRATION, when set, decide.
bool chooseSoftwareWithoutDirectRendering();

// Whether OpenGL on the X display, as a temporary GLX context reports it, is rendered in
// software. False where there is no X display to ask.
bool isSoftwareOpenGl();
// The same for the Wayland compositor of WAYLAND_DISPLAY, through EGL. False without one.
bool isSoftwareWaylandOpenGl();

} // namespace webengine
