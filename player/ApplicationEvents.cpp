#include "ApplicationEvents.h"

#include <QCoreApplication>
#include <QWidget>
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
    if (event->type() == QEvent::WindowStateChange && !m_restoring) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (widget && widget->isWindow() && (change->oldState() & Qt::WindowMinimized) &&
            !(widget->windowState() & Qt::WindowMinimized)) {
            // The handler shows windows again, which changes their states once more.
            m_restoring = true;
            emit restore();
            m_restoring = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace player
