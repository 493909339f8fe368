// SPDX-License-Identifier: Apache-2.0
#include "gui/MessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <utility>

namespace {

// What exec() returns when no key closed the box in time.
constexpr int kUnanswered = -1;
// How long the window it blocks may take to come up on a loaded machine.
constexpr int kStartMs = 30000;

// How the key comes: from the keyboard (XTEST), or as an event another program sends to the
// box's window (as xdotool's --window does), which Qt hands to the window it thinks focused.
enum class Source { Keyboard, SentToTheBox };

// Presses a key the moment the window is mapped: on a connection of its own, so nothing of the
// program's side is waited for.
class KeyAtMap : public QThread
{
public:
    KeyAtMap(WId window, const char *key, Source source)
        : m_window(Window(window)), m_source(source)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        m_keycode = XKeysymToKeycode(m_display, XStringToKeysym(key));
        XSelectInput(m_display, m_window, StructureNotifyMask);
        XSync(m_display, False);
    }
    ~KeyAtMap() override
    {
        wait();
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ready() const { return m_display && m_keycode != 0; }
    bool pressed() const { return m_pressed; }

protected:
    void run() override
    {
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && event.xmap.window == m_window) {
                    press(True);
                    press(False);
                    XFlush(m_display);
                    m_pressed = true;
                    return;
                }
            }
            if (poll(&connection, 1, 10000) <= 0)
                return;
        }
    }

private:
    void press(Bool down)
    {
        if (m_source == Source::Keyboard) {
            XTestFakeKeyEvent(m_display, m_keycode, down, CurrentTime);
            return;
        }
        XEvent event{};
        XKeyEvent &key = event.xkey;
        key.type = down ? KeyPress : KeyRelease;
        key.display = m_display;
        key.window = m_window;
        key.root = DefaultRootWindow(m_display);
        key.time = CurrentTime;
        key.keycode = m_keycode;
        key.same_screen = True;
        XSendEvent(m_display, m_window, True, down ? KeyPressMask : KeyReleaseMask, &event);
    }

    Display *m_display = nullptr;
    Window m_window;
    Source m_source;
    KeyCode m_keycode = 0;
    bool m_pressed = false;
};

// Gives the window the keyboard focus, as a click on it would under a window manager and
// nothing would on a bare display: the box below is to find the focus on the window it blocks.
bool giveFocus(WId window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSetInputFocus(display, Window(window), RevertToParent, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Source)

// The programs' message box takes the keys a user answers it with from the moment it is on
// the screen, with or without a window manager, even before the focus has come to it.
class TestMessageBoxKeys : public QObject
{
    Q_OBJECT

private slots:
    void keyPressedAsTheBoxAppears_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("waited"); // execMessageBox, or openMessageBox
        const std::pair<const char *, Source> sources[] = {
            {"keyboard", Source::Keyboard}, {"sent to the box", Source::SentToTheBox}};
        for (const auto &[how, source] : sources) {
            QTest::addRow("Enter, %s", how) << QByteArray("Return") << source << true;
            QTest::addRow("Enter of the keypad, %s", how)
                << QByteArray("KP_Enter") << source << true;
            QTest::addRow("Space on its button, %s", how) << QByteArray("space") << source << true;
            QTest::addRow("Esc, %s", how) << QByteArray("Escape") << source << true;
            QTest::addRow("Enter, %s, box not waited for", how)
                << QByteArray("Return") << source << false;
        }
    }

    void keyPressedAsTheBoxAppears()
    {
        QFETCH(QByteArray, key);
        QFETCH(Source, source);
        QFETCH(bool, waited);
        QWidget window;
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kStartMs));
        QVERIFY(giveFocus(window.winId()));
        QVERIFY(QTest::qWaitForWindowActive(&window, kStartMs));

        auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("提示"),
                                    QStringLiteral("Text"), QMessageBox::Ok, &window);
        KeyAtMap press(box->winId(), key.constData(), source);
        QVERIFY(press.ready());
        press.start();
        QTimer::singleShot(10000, box, [box] { box->done(kUnanswered); });
        if (waited) {
            const int result = gui::execMessageBox(*box);
            delete box;
            QCOMPARE(result, int(QMessageBox::Ok));
        } else {
            int result = kUnanswered - 1;
            QEventLoop closed;
            gui::openMessageBox(box, [&](int answer) {
                result = answer;
                closed.quit();
            });
            closed.exec();
            QCOMPARE(result, int(QMessageBox::Ok));
        }
        QVERIFY(press.pressed());
    }
};

QTEST_MAIN(TestMessageBoxKeys)
#include "tst_messageboxkeys.moc"
