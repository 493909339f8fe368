// SPDX-License-Identifier: Apache-2.0
#include "Desktop.h"

#include "Texts.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xproto.h>

#include <cstdio>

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

// Qt cannot ask a Wayland compositor whether it minimises; its environment tells which one
// runs. These show a minimised window nowhere and offer no way to bring it back.
bool waylandCanMinimize()
{
    for (const char *socket : {"SWAYSOCK", "HYPRLAND_INSTANCE_SIGNATURE", "NIRI_SOCKET"}) {
        if (qEnvironmentVariableIsSet(socket))
            return false;
    }
    static const QStringList withoutMinimise{QStringLiteral("sway"),   QStringLiteral("hyprland"),
                                             QStringLiteral("river"),  QStringLiteral("niri"),
                                             QStringLiteral("dwl"),    QStringLiteral("cage"),
                                             QStringLiteral("wlroots")};
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'));
    for (const QString &desktop : desktops) {
        if (withoutMinimise.contains(desktop.trimmed()))
            return false;
    }
    return true;
}

Display *x11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

class WindowLossWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit WindowLossWatch(QWidget *window) : QObject(window), m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WindowLossWatch() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (m_lost || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        // Qt's own destroy of the window clears the widget's id first.
        if (!m_window || !m_window->internalWinId() ||
            destroyed->window != xcb_window_t(m_window->internalWinId()))
            return false;
        m_lost = true;
        std::fprintf(stderr, "%s\n", texts::windowDestroyed().toLocal8Bit().constData());
        std::fflush(stderr);
        // Every event loop ends, also a lesson's or a message box's.
        QCoreApplication::exit(1);
        return true;
    }

private:
    QPointer<QWidget> m_window;
    bool m_lost = false;
};

} // namespace

void endWhenDestroyedByForce(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new WindowLossWatch(window);
}

bool isBareX11()
{
    Display *display = x11Display();
    return display && !hasX11WindowManager(display);
}

bool canRestoreMinimized()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandCanMinimize();
    Display *display = x11Display();
    return display && hasX11WindowManager(display);
}

} // namespace player
