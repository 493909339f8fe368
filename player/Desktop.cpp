#include "Desktop.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace player {

namespace {

// The window that _NET_SUPPORTING_WM_CHECK names on window, or None.
Window supportingWindow(Display *display, Window window, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char *data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window *>(data);
    if (data)
        XFree(data);
    return named;
}

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// An EWMH window manager names a window of its own on the root, and that window names itself;
// a window manager that ended leaves a property naming a window that is gone.
bool hasX11WindowManager(Display *display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    const Window named = supportingWindow(display, DefaultRootWindow(display), check);
    if (named == None)
        return false;
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreXError);
    const bool alive = supportingWindow(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return alive;
}

Display *x11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool isBareX11()
{
    Display *display = x11Display();
    return display && !hasX11WindowManager(display);
}

bool canRestoreMinimized()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    Display *display = x11Display();
    return display && hasX11WindowManager(display);
}

} // namespace player
