#include "SceneGraph.h"

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace common {

namespace {

// A display without GLX answers with an X error, which must not end the program.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The GL renderer's name, from a context on a small window that is never mapped; empty
// when the display gives no GL context at all.
QByteArray glxRendererName(Display *display)
{
    int attributes[] = {GLX_RGBA, None};
    XVisualInfo *visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual)
        return {};
    QByteArray name;
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes settings = {};
    settings.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    const Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap, &settings);
    if (GLXContext context = glXCreateContext(display, visual, nullptr, True)) {
        if (glXMakeCurrent(display, window, context)) {
            if (const GLubyte *renderer = glGetString(GL_RENDERER))
                name = QByteArray(reinterpret_cast<const char *>(renderer));
            glXMakeCurrent(display, None, nullptr);
        }
        glXDestroyContext(display, context);
    }
    XDestroyWindow(display, window);
    XFreeColormap(display, settings.colormap);
    XFree(visual);
    return name;
}

} // namespace

bool isSoftwareOpenGl()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(ignoreXError);
    const QByteArray name = glxRendererName(display).toLower();
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return name.isEmpty() || name.contains("llvmpipe") || name.contains("softpipe") ||
           name.contains("swrast");
}

void chooseSceneGraphBackend()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    if (isSoftwareOpenGl())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace common
