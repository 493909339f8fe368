// SPDX-License-Identifier: Apache-2.0
#include "MessageBox.h"

#include "common/Messages.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace gui {

namespace {

MessageBoxAnswer &testAnswer()
{
    static MessageBoxAnswer answer;
    return answer;
}

} // namespace

// On X11 Qt hands a key to the window it last saw take the focus, and drops it when the box
// blocks that window. A key pressed the instant the box appears comes before the focus change
// reaches the program, so it would be lost: the student's Enter did nothing. While the box is
// up, such a key is given to the box instead, after a FocusIn that makes Qt see the box
// focused, as it soon will be.
class ModalKeys::Filter : public QAbstractNativeEventFilter
{
public:
    Filter(QWidget &box, xcb_connection_t *connection) : m_box(box), m_connection(connection)
    {
        if (QWindow *focus = QGuiApplication::focusWindow())
            m_focus = xcb_window_t(focus->winId());
        qApp->installNativeEventFilter(this);
    }
    ~Filter() override { qApp->removeNativeEventFilter(this); }
    Filter(const Filter &) = delete;
    Filter &operator=(const Filter &) = delete;

    static std::unique_ptr<Filter> forBox(QWidget &box)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            return nullptr;
        return std::make_unique<Filter>(box, x11->connection());
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const bool synthetic = event->response_type & 0x80;
        switch (event->response_type & ~0x80) {
        case XCB_FOCUS_IN: {
            // As Qt: focus that only follows the pointer is no focus, and a window the box
            // blocks passes its focus on to the box rather than taking it.
            const auto *focus = reinterpret_cast<xcb_focus_in_event_t *>(event);
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER &&
                (focus->event == boxWindow() || !blocked(focus->event)))
                m_focus = focus->event;
            return false;
        }
        case XCB_FOCUS_OUT:
            if (reinterpret_cast<xcb_focus_out_event_t *>(event)->detail !=
                XCB_NOTIFY_DETAIL_POINTER)
                m_focus = XCB_NONE;
            return false;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            return key(reinterpret_cast<xcb_key_press_event_t *>(event), synthetic);
        default:
            return false;
        }
    }

private:
    xcb_window_t boxWindow() const
    {
        const QWindow *window = m_box.windowHandle();
        return window ? xcb_window_t(window->winId()) : XCB_NONE;
    }

    // Whether the box blocks the program's window with that id.
    bool blocked(xcb_window_t id) const
    {
        const QWindow *box = m_box.windowHandle();
        for (QWindow *window : QGuiApplication::allWindows()) {
            if (!window->handle() || xcb_window_t(window->winId()) != id)
                continue;
            if (m_box.windowModality() != Qt::WindowModal)
                return window != box && !box->isAncestorOf(window);
            for (const QWindow *parent = box->transientParent(); parent;
                 parent = parent->transientParent()) {
                if (parent == window || parent->isAncestorOf(window))
                    return true;
            }
            return false;
        }
        return false;
    }

    bool key(xcb_key_press_event_t *event, bool synthetic)
    {
        const xcb_window_t box = boxWindow();
        // One sent on below: its window is its own child, which no key from the server has.
        if (synthetic && event->event == box && event->child == box) {
            if (m_resent > 0)
                --m_resent;
            return false;
        }
        if (box == XCB_NONE || !m_box.isVisible() ||
            QGuiApplication::modalWindow() != m_box.windowHandle())
            return false;
        // Qt gives the key to its focus window, or without one to the window it came to.
        const xcb_window_t target = m_focus != XCB_NONE ? m_focus : event->event;
        // Keys sent on are still on their way; a later one must not overtake them.
        if (m_resent == 0 && (target == box || !blocked(target)))
            return false;

        if (m_focus != box) {
            xcb_focus_in_event_t focus;
            std::memset(&focus, 0, sizeof focus);
            focus.response_type = XCB_FOCUS_IN;
            focus.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
            focus.event = box;
            focus.mode = XCB_NOTIFY_MODE_NORMAL;
            send(box, &focus);
        }
        xcb_key_press_event_t copy = *event;
        copy.response_type &= ~0x80;
        copy.event = box;
        copy.child = box;
        send(box, &copy);
        ++m_resent;
        xcb_flush(m_connection);
        // The X focus follows, so that later keys come to the box the ordinary way.
        if (!m_activated) {
            m_activated = true;
            m_box.activateWindow();
        }
        return true;
    }

    template <typename Event> void send(xcb_window_t window, const Event *event)
    {
        static_assert(sizeof(Event) <= 32, "X events are 32 bytes");
        char wire[32] = {};
        std::memcpy(wire, event, sizeof(Event));
        // No event mask: the event goes to the window's own client, this program.
        xcb_send_event(m_connection, false, window, XCB_EVENT_MASK_NO_EVENT, wire);
    }

    QWidget &m_box;
    xcb_connection_t *m_connection;
    xcb_window_t m_focus = XCB_NONE; // Qt's focus window, as its events have told it
    int m_resent = 0;
    bool m_activated = false;
};

void showMessage(const QString &text, QMessageBox::Icon icon, QWidget *parent)
{
    QMessageBox box(icon, common::messages::messageBoxCaption(), text, QMessageBox::Ok, parent);
    execMessageBox(box);
}

void openMessage(const QString &text, QMessageBox::Icon icon, QWidget *parent,
                 const std::function<void()> &done)
{
    openMessageBox(
        new QMessageBox(icon, common::messages::messageBoxCaption(), text, QMessageBox::Ok, parent),
        [done](int) {
            if (done)
                done();
        });
}

void openMessageBox(QMessageBox *box, const std::function<void(int result)> &done)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (const MessageBoxAnswer &answer = testAnswer()) {
        const int result = answer(*box);
        QMetaObject::invokeMethod(
            box,
            [box, done, result] {
                delete box;
                if (done)
                    done(result);
            },
            Qt::QueuedConnection);
        return;
    }
    auto keys = std::make_shared<ModalKeys>(*box);
    QObject::connect(box, &QDialog::finished, box, [keys, done](int result) mutable {
        keys.reset();
        if (done)
            done(result);
    });
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

int execMessageBox(QMessageBox &box)
{
    if (const MessageBoxAnswer &answer = testAnswer())
        return answer(box);
    const ModalKeys keys(box);
    return box.exec();
}

ModalKeys::ModalKeys(QWidget &dialog) : m_filter(Filter::forBox(dialog)) {}

ModalKeys::~ModalKeys() = default;

void setMessageBoxAnswer(MessageBoxAnswer answer)
{
    testAnswer() = std::move(answer);
}

} // namespace gui
