#include "gui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

namespace {

// What exec() returns when no key closed the box in time.
constexpr int kUnanswered = -1;

// Presses a key through XTEST, as a keyboard does, the moment the window is mapped: on a
// connection of its own, so nothing of the program's side is waited for.
class KeyAtMap : public QThread
{
public:
    KeyAtMap(WId window, const char *key) : m_window(Window(window))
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
                    XTestFakeKeyEvent(m_display, m_keycode, True, CurrentTime);
                    XTestFakeKeyEvent(m_display, m_keycode, False, CurrentTime);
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
    Display *m_display = nullptr;
    Window m_window;
    KeyCode m_keycode = 0;
    bool m_pressed = false;
};

} // namespace

// The programs' message box takes the keys a user answers it with from the moment it is on
// the screen, with or without a window manager, even before the focus has come to it.
class TestMessageBoxKeys : public QObject
{
    Q_OBJECT

private slots:
    void keyPressedAsTheBoxAppears_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("Enter") << QByteArray("Return");
        QTest::newRow("Enter of the keypad") << QByteArray("KP_Enter");
        QTest::newRow("Space on its button") << QByteArray("space");
        QTest::newRow("Esc") << QByteArray("Escape");
    }

    void keyPressedAsTheBoxAppears()
    {
        QFETCH(QByteArray, key);
        QWidget window;
        window.resize(640, 480);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("Text"),
                        QMessageBox::Ok, &window);
        KeyAtMap press(box.winId(), key.constData());
        QVERIFY(press.ready());
        press.start();
        QTimer::singleShot(10000, &box, [&box] { box.done(kUnanswered); });
        QCOMPARE(gui::execMessageBox(box), int(QMessageBox::Ok));
        QVERIFY(press.pressed());
    }
};

QTEST_MAIN(TestMessageBoxKeys)
#include "tst_messageboxkeys.moc"
