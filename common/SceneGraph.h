#pragma once

namespace common {

// Web views draw through Qt Quick's scene graph. Where OpenGL is Mesa's software renderer
// (llvmpipe, softpipe, swrast) or missing, the scene graph's OpenGL path costs a core or
// more for nothing, so Qt Quick's software backend is taken instead; a real GPU keeps
// OpenGL, and QT_QUICK_BACKEND, when set, decides. Call after the application object
// exists and before the first web view.
void chooseSceneGraphBackend();

// Whether OpenGL, as a temporary context reports it, is rendered in software.
bool isSoftwareOpenGl();

} // namespace common
