// SPDX-License-Identifier: Apache-2.0
#include "DesktopSupport.h"
#include "HttpServer.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace desktop;
using lessonscreen::Button;

namespace {

bool hidden(const QString &id)
{
    return windowState(id).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

// The process's one window in the window manager's list, once there is one; empty if none.
QString onlyWindow(qint64 pid)
{
    QString id;
    const bool listed = QTest::qWaitFor(
        [&] {
            const QList<ClientWindow> windows = clientWindows(pid);
            id = windows.size() == 1 ? windows.constFirst().id : QString();
            return !id.isEmpty();
        },
        30000);
    return listed ? id : QString();
}

// Minimises the window through the window manager, as its button would.
bool minimise(const QString &id)
{
    return testsupport::xdotool({QStringLiteral("windowminimize"), id}) &&
           QTest::qWaitFor([&] { return hidden(id); }, 20000);
}

// Starts the program again, as a student's second double click does; it must end at once
// with status 0, before its database check, so before any web engine of its own.
void startAgain(const QString &program, const QProcessEnvironment &environment,
                const std::function<QStringList()> &serverLog)
{
    const int logged = serverLog().size();
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(program, {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(serverLog().size(), logged);
}

} // namespace

// A program started while it runs on the same display brings the running one back to the
// front instead of opening a second one, under a real window manager that minimises.
class TestSecondStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataHome.isValid());
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome.path());
    }

    // The student minimised a lesson and double-clicks the icon: the same lesson comes back.
    void playerBringsBackTheRunningOne()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start(m_environment);
        const PlayerScreen screen(QRect(QPoint(0, 0), testsupport::screenSize()));
        QVERIFY(screen.menuShown());
        QVERIFY(screen.clickEntry());
        QVERIFY(screen.lessonShown(11));
        const qint64 pid = player.process().processId();
        const QString window = onlyWindow(pid);
        QVERIFY(!window.isEmpty());
        QVERIFY(screen.press(Button::Minimise));
        QVERIFY(QTest::qWaitFor([&] { return hidden(window); }, 20000));
        QVERIFY(screen.lessonGone(11));

        startAgain(player.program(), m_environment, [&] { return player.serverLog(); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(screen.lessonShown(11));
        QVERIFY(!hidden(window));
        QCOMPARE(clientWindows(pid).size(), 1);
        QVERIFY(screen.press(Button::Quit));
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitCode(), 0);
    }

    // A double click that starts two at the same moment leaves one.
    void twoStartsAtOnceLeaveOne()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        QProcess other;
        other.setProcessEnvironment(m_environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        player.start(m_environment);
        other.start(player.program(), {});
        QVERIFY(QTest::qWaitFor(
            [&] {
                return player.process().state() == QProcess::NotRunning ||
                       other.state() == QProcess::NotRunning;
            },
            30000));
        QProcess &ended = other.state() == QProcess::NotRunning ? other : player.process();
        QProcess &running = &ended == &other ? player.process() : other;
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ended.exitCode(), 0);
        const PlayerScreen screen(QRect(QPoint(0, 0), testsupport::screenSize()));
        QVERIFY(screen.menuShown());
        QCOMPARE(running.state(), QProcess::Running);
        QVERIFY(!onlyWindow(running.processId()).isEmpty());
        QVERIFY(screen.clickMenuQuit());
        QVERIFY(running.waitForFinished(20000));
        QCOMPARE(running.exitCode(), 0);
    }

    void shellBringsBackTheRunningOne()
    {
        testsupport::StandIn standIn;
        QVERIFY(standIn.isRunning());
        testsupport::HttpServer server;
        server.serve("/VX590/", "<!doctype html><title>start</title><p>Veradane</p>");
        QVERIFY(server.listen());
        testsupport::InstalledTree tree;
        QVERIFY(tree.copied());
        tree.writeConfig(testsupport::shellConfig(standIn.serverName(), QStringLiteral("secret"),
                                                  server.port()));
        const QString program = tree.program(QStringLiteral("VX590"));
        QProcess shell;
        shell.setProcessEnvironment(m_environment);
        shell.setProcessChannelMode(QProcess::ForwardedChannels);
        shell.start(program, {});
        QVERIFY(shell.waitForStarted());
        const QString window = onlyWindow(shell.processId());
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/VX590/"), 1, 30000);
        QVERIFY(minimise(window));

        startAgain(program, m_environment, [&] { return standIn.logLines(); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QTest::qWaitFor([&] { return !hidden(window); }, 20000));
        QCOMPARE(clientWindows(shell.processId()).size(), 1);
        // The second start reached neither the database nor the web server.
        QCOMPARE(server.requestCount("/VX590/"), 1);
        shell.terminate();
        QVERIFY(shell.waitForFinished(20000));
    }

private:
    QTemporaryDir m_dataHome;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

QTEST_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
