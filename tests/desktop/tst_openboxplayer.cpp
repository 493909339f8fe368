// SPDX-License-Identifier: Apache-2.0
#include "DesktopSupport.h"
#include "XScreen.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace desktop;
using lessonscreen::Button;

namespace {

const QString kTitle = QStringLiteral("Veradane");

PlayerScreen primary()
{
    return PlayerScreen(QRect(QPoint(0, 0), testsupport::screenSize()));
}

QString windowTitles(qint64 pid)
{
    QStringList titles;
    for (const ClientWindow &window : clientWindows(pid))
        titles << window.id + QLatin1Char(' ') + window.title;
    return titles.join(QStringLiteral("; "));
}

// The player's own window in the window manager's list, as a task bar shows it.
QString playerWindow(qint64 pid)
{
    for (const ClientWindow &window : clientWindows(pid)) {
        if (window.title == kTitle)
            return window.id;
    }
    return {};
}

// The player's window has the keyboard focus, so that a key, or the window manager's Close, is
// for it.
bool focused(qint64 pid)
{
    return !testsupport::waitForFocusedWindow(kTitle, 20000, pid).isEmpty();
}

bool hidden(const QString &id)
{
    return windowState(id).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

} // namespace

// The installed player under openbox, a real window manager: what the task bar lists, what
// Alt+F4 (openbox's Close) does, and minimising and restoring through the window manager.
class TestOpenboxPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString check = QString::fromUtf8([] {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(10000);
            return xprop.readAllStandardOutput();
        }());
        QVERIFY2(check.contains(QLatin1String("window id #")), "no window manager runs");
    }

    // One top-level window, on the menu and with a lesson up: prepared lessons are no windows
    // of their own, so the task bar and Alt+Tab list the program once.
    void oneWindowTitledVeradane()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start();
        const PlayerScreen screen = primary();
        QVERIFY(screen.menuShown());
        const qint64 pid = player.process().processId();
        QVERIFY2(clientWindows(pid).size() == 1 && clientWindows(pid).constFirst().title == kTitle,
                 qPrintable(windowTitles(pid)));
        QVERIFY(screen.clickEntry());
        QVERIFY(screen.lessonShown(11));
        QVERIFY2(clientWindows(pid).size() == 1 && clientWindows(pid).constFirst().title == kTitle,
                 qPrintable(windowTitles(pid)));
        QVERIFY(screen.press(Button::Quit));
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitCode(), 0);
    }

    void menuEntersTheFirstLesson_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Enter, as the menu's hint says") << true;
        QTest::newRow("a click on the entry") << false;
    }

    void menuEntersTheFirstLesson()
    {
        QFETCH(bool, byKey);
        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start();
        const PlayerScreen screen = primary();
        QVERIFY(screen.menuShown());
        if (byKey)
            QVERIFY(focused(player.process().processId()));
        QVERIFY(byKey ? pressKeys(QStringLiteral("Return")) : screen.clickEntry());
        QVERIFY(screen.lessonShown(11));
        QVERIFY(screen.press(Button::Quit));
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitCode(), 0);
    }

    void windowManagersClose_data()
    {
        QTest::addColumn<bool>("inALesson");
        QTest::newRow("on the menu: the program ends") << false;
        QTest::newRow("in a lesson: the menu, and then the end") << true;
    }

    void windowManagersClose()
    {
        QFETCH(bool, inALesson);
        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start();
        const PlayerScreen screen = primary();
        QVERIFY(screen.menuShown());
        if (inALesson) {
            QVERIFY(screen.clickEntry());
            QVERIFY(screen.lessonShown(11));
            QVERIFY(focused(player.process().processId()));
            QVERIFY(pressKeys(QStringLiteral("alt+F4")));
            QVERIFY(screen.menuShown());
            QCOMPARE(player.process().state(), QProcess::Running);
            QCOMPARE(clientWindows(player.process().processId()).size(), 1);
        }
        QVERIFY(focused(player.process().processId()));
        QVERIFY(pressKeys(QStringLiteral("alt+F4")));
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
    }

    // MINI iconifies the program; the window manager's restore brings back the lesson that was
    // up, not the menu and not the first lesson.
    void minimiseAndRestore()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start();
        const PlayerScreen screen = primary();
        QVERIFY(screen.menuShown());
        QVERIFY(screen.clickEntry());
        QVERIFY(screen.lessonShown(11));
        QVERIFY(screen.press(Button::Next));
        QVERIFY(screen.lessonShown(12));
        const QString window = playerWindow(player.process().processId());
        QVERIFY2(!window.isEmpty(), qPrintable(windowTitles(player.process().processId())));

        QVERIFY(screen.press(Button::Minimise));
        QVERIFY(QTest::qWaitFor([&] { return hidden(window); }, 20000));
        QVERIFY(screen.lessonGone(12));
        QCOMPARE(player.process().state(), QProcess::Running);

        // As a task bar does: _NET_ACTIVE_WINDOW, which de-iconifies it.
        QVERIFY(activateWindow(window));
        QVERIFY(screen.lessonShown(12));
        QVERIFY(!hidden(window));
        QVERIFY(screen.press(Button::Quit));
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitCode(), 0);
    }
};

QTEST_MAIN(TestOpenboxPlayer)
#include "tst_openboxplayer.moc"
