// SPDX-License-Identifier: Apache-2.0
#include "BrowserMessageFilter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace shell {

BrowserMessageFilter::BrowserMessageFilter(QWidget *browser, QObject *parent)
    : QObject(parent), m_browser(browser)
{
}

bool BrowserMessageFilter::isForwardedKey(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
        // The same keys on the numeric keypad (Num Lock off) keep their usual way.
        return !(event.modifiers() & Qt::KeypadModifier);
    default:
        return false;
    }
}

bool BrowserMessageFilter::isInsideBrowser(QObject *target) const
{
    if (!m_browser || !target || !target->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(target);
    return widget == m_browser || m_browser->isAncestorOf(widget);
}

// Straight to the target; the filter lets the event it delivers itself pass.
void BrowserMessageFilter::deliver(QObject *target, QEvent *event)
{
    m_delivering = target;
    target->event(event);
    m_delivering = nullptr;
}

bool BrowserMessageFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched != m_delivering && isInsideBrowser(watched)) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Backspace && !key->text().isEmpty()) {
                // QtWebEngine passes a key with text to the page as a character as well,
                // and never hands it back unused, so the window could not tell Backspace
                // outside a text field. The page edits on the key alone.
                QKeyEvent bare(QEvent::KeyPress, key->key(), key->modifiers(),
                               key->nativeScanCode(), key->nativeVirtualKey(),
                               key->nativeModifiers(), QString(), key->isAutoRepeat(), key->count(),
                               key->device());
                deliver(watched, &bare);
                event->setAccepted(bare.isAccepted());
                return true;
            }
        }
        Q_FALLTHROUGH();
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        if (watched == m_delivering || !isForwardedKey(*static_cast<QKeyEvent *>(event)) ||
            !isInsideBrowser(watched))
            return false;
        deliver(watched, event);
        // Accepted, so neither the shortcut map nor a parent widget takes the key.
        event->accept();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton &&
               isInsideBrowser(watched);
    default:
        return false;
    }
}

} // namespace shell
