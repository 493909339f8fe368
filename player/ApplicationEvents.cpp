// SPDX-License-Identifier: Apache-2.0
#include "ApplicationEvents.h"

#include "Desktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace player {

ApplicationEvents::ApplicationEvents(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationEvents::~ApplicationEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool ApplicationEvents::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isSystemClose(watched, event))
        return true;
    if (event->type() == QEvent::WindowActivate)
        activatedWhileMinimised(watched);
    if (event->type() == QEvent::Expose) {
        const auto *window = qobject_cast<const QWindow *>(watched);
        if (window && !window->isExposed())
            m_offScreen.insert(window);
    } else if (event->type() == QEvent::WindowStateChange && !m_restoring) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (!widget || !widget->isWindow())
            return QObject::eventFilter(watched, event);
        const QWindow *window = widget->windowHandle();
        const bool minimised = widget->windowState() & Qt::WindowMinimized;
        // The program's own request to minimise (not one from the platform) starts anew.
        if (minimised && !(change->oldState() & Qt::WindowMinimized) && !event->spontaneous()) {
            m_offScreen.remove(window);
            if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
                m_minimisedOnWayland.insert(window);
        }
        if ((change->oldState() & Qt::WindowMinimized) && !minimised && isRestore(window)) {
            m_offScreen.remove(window);
            // The handler shows windows again, which changes their states once more.
            m_restoring = true;
            emit restore();
            m_restoring = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

QWidget *topLevelWidget(QObject *watched)
{
    if (auto *widget = qobject_cast<QWidget *>(watched))
        return widget->window();
    if (auto *window = qobject_cast<QWindow *>(watched)) {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            if (widget->windowHandle() == window)
                return widget;
        }
    }
    return nullptr;
}

} // namespace

bool ApplicationEvents::isSystemClose(QObject *watched, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F4 ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::KeyboardModifiers(Qt::AltModifier))
        return false;
    // A window manager binds Alt+F4 itself; where none runs, the key reaches the program.
    if (!isBareX11())
        return false;
    QWidget *window = topLevelWidget(watched);
    if (!window)
        return false;
    // A held key closes one window, not the lesson and then the program.
    if (!key->isAutoRepeat())
        window->close();
    return true;
}

void ApplicationEvents::activatedWhileMinimised(QObject *watched)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isWindow() || !m_minimisedOnWayland.remove(widget->windowHandle()))
        return;
    // xdg-shell has no minimised state: Qt forgets it at once, and a compositor that shows the
    // window again (weston's switcher) only gives it the keyboard. weston puts it back under
    // the black backdrop it keeps for a full-screen window, until the window asks anew.
    QWindow *window = widget->windowHandle();
    const Qt::WindowStates states = window->windowStates();
    if (states & Qt::WindowFullScreen) {
        window->setWindowStates(states & ~Qt::WindowFullScreen);
        window->setWindowStates(states);
    }
}

bool ApplicationEvents::isRestore(const QWindow *window) const
{
    // On X11 Qt reports the window's state anew whenever the window manager changes one of
    // its properties, and until the window manager has iconified the window that state is
    // not minimised: the window was never away. A window brought back was off the screen.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return m_offScreen.contains(window);
}

} // namespace player
