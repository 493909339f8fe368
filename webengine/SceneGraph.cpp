// SPDX-License-Identifier: Apache-2.0
#include "SceneGraph.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <wayland-client.h>

#include <optional>
#include <utility>

namespace webengine {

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

// The same through EGL on the Wayland display, as Qt's Wayland plugin draws: a context that
// needs no surface (EGL_KHR_surfaceless_context, which Mesa has).
QByteArray eglRendererName(wl_display *wayland)
{
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, wayland, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return {};
    QByteArray name;
    // Desktop OpenGL as Qt asks first; OpenGL ES where a driver has only that.
    const std::pair<EGLenum, EGLint> apis[] = {{EGL_OPENGL_API, EGL_OPENGL_BIT},
                                               {EGL_OPENGL_ES_API, EGL_OPENGL_ES2_BIT}};
    for (const auto &[api, renderable] : apis) {
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_NONE};
        const EGLint es2[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglBindAPI(api) || !eglChooseConfig(display, attributes, &config, 1, &count) ||
            count != 1)
            continue;
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT,
                                              api == EGL_OPENGL_ES_API ? es2 : nullptr);
        if (context == EGL_NO_CONTEXT)
            continue;
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            if (const GLubyte *renderer = glGetString(GL_RENDERER))
                name = QByteArray(reinterpret_cast<const char *>(renderer));
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display, context);
        if (!name.isEmpty())
            break;
    }
    eglTerminate(display);
    return name;
}

// Which of the two Qt will draw on: QT_QPA_PLATFORM's first choice when it names one of
// them; unset, Qt takes Wayland when it can connect to a compositor and X otherwise.
enum class Platform { Wayland, X11 };

Platform expectedPlatform()
{
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM").trimmed();
    if (chosen.startsWith("wayland"))
        return Platform::Wayland;
    if (!chosen.isEmpty())
        return Platform::X11;
    if (wl_display *wayland = wl_display_connect(nullptr)) {
        wl_display_disconnect(wayland);
        return Platform::Wayland;
    }
    return Platform::X11;
}

bool isSoftwareName(const QByteArray &renderer)
{
    const QByteArray name = renderer.toLower();
    return name.isEmpty() || name.contains("llvmpipe") || name.contains("softpipe") ||
           name.contains("swrast");
}

// Whether the X server offers direct rendering (DRI3 or DRI2). Without it Mesa draws OpenGL in
// software, whatever the machine's GPU. True where there is no X display to ask.
bool xServerRendersDirectly()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return true;
    int opcode = 0, event = 0, error = 0;
    const bool direct = XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
                        XQueryExtension(display, "DRI2", &opcode, &event, &error);
    XCloseDisplay(display);
    return direct;
}

bool chosenWithoutOpenGl = false;

// Qt and QtWebEngine each say once that there is no OpenGL; here that was the intent.
QtMessageHandler forwardedMessages = nullptr;

void withoutOpenGlNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg &&
        (message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL")) ||
         message.trimmed() == QLatin1String("No suitable graphics backend found")))
        return;
    forwardedMessages(type, context, message);
}

// The renderer of the context that QtWebEngine made for its views to share while the
// application started, on the display Qt draws on; nothing when there is none to ask.
std::optional<QByteArray> shareContextRendererName()
{
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!qGuiApp || !shared)
        return std::nullopt;
    if (!shared->isValid())
        return QByteArray();
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!surface.isValid() || !shared->makeCurrent(&surface))
        return std::nullopt;
    const GLubyte *renderer = shared->functions()->glGetString(GL_RENDERER);
    QByteArray name =
        renderer ? QByteArray(reinterpret_cast<const char *>(renderer)) : QByteArray();
    shared->doneCurrent();
    return name;
}

} // namespace

bool isSoftwareOpenGl()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(ignoreXError);
    const QByteArray name = glxRendererName(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return isSoftwareName(name);
}

bool isSoftwareWaylandOpenGl()
{
    wl_display *wayland = wl_display_connect(nullptr);
    if (!wayland)
        return false;
    const QByteArray name = eglRendererName(wayland);
    wl_display_disconnect(wayland);
    return isSoftwareName(name);
}

bool chooseSoftwareWithoutDirectRendering()
{
    if (qGuiApp || chosenWithoutOpenGl || qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION") || expectedPlatform() != Platform::X11 ||
        xServerRendersDirectly())
        return chosenWithoutOpenGl;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    forwardedMessages = qInstallMessageHandler(withoutOpenGlNotices);
    chosenWithoutOpenGl = true;
    return true;
}

void chooseSceneGraphBackend()
{
    if (chosenWithoutOpenGl || qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    // Once the application exists its share context tells, with the driver loaded already:
    // a context of our own before it loaded the driver twice, at every start.
    if (const std::optional<QByteArray> name = shareContextRendererName()) {
        if (isSoftwareName(*name))
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return;
    }
    const bool software =
        expectedPlatform() == Platform::Wayland ? isSoftwareWaylandOpenGl() : isSoftwareOpenGl();
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace webengine
