// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"
#include "shell/ShellStartUp.h"
#include "shell/Texts.h"

#include "HttpServer.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "XScreen.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <csignal>

using shell::TMain_Form;
using testsupport::HttpServer;
using testsupport::InstalledTree;
using testsupport::MessageBoxRecorder;
using testsupport::StandIn;
using testsupport::TempFolder;

namespace {
const QString kPassword = QStringLiteral("Kc7;pa{ss}");
const QString kProduct = QStringLiteral("车险查勘定损实训");

QString config(const StandIn &standIn, const QString &password, quint16 webPort)
{
    // The first arg call fills %1 and %2 in one pass, then the port and the product take the
    // lowest markers left, %3 and %4. A password holding a percent sign and a digit would be taken
    // for a marker by those later calls.
    return QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=sa\r\nUserPassword=%2\r\n"
                          "DataBase=CarInsuranceAdjustment\r\nInsuranceIP=127.0.0.1\r\nComID=%3\r\n"
                          "[Product]\r\nName=%4\r\n")
        .arg(standIn.serverName(), password)
        .arg(webPort)
        .arg(kProduct);
}

// Looks through the top-level widgets of this process, hidden ones included. A caller that needs
// the form on screen must check isVisible itself, and a null result means no form exists at all.
TMain_Form *shownForm()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (auto *form = qobject_cast<TMain_Form *>(w))
            return form;
    }
    return nullptr;
}

// Starts the installed tree's shell with its output on the test's; false when it did not start.
bool startShell(QProcess &shell, const InstalledTree &tree)
{
    // The channel mode takes effect at the next start, so it has to be set first.
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.start(tree.program(QStringLiteral("VX590")), {});
    return shell.waitForStarted();
}

// The parent of process pid, as /proc gives it; 0 when gone.
qint64 parentOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A line such as "PPid:\t1234" loses its five-character label and then the tab, which
        // gives 1234.
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

// The start-up sequence: in this process through runShell, and as the installed program.
class TestShellStartUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_standIn.isRunning());
        QVERIFY(m_dataHome.isValid());
        // Set before any test runs a shell. The programs started later inherit it, so they all
        // share this one data folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
    }
    // Runs the shell in this process. runShell returns only when the shell ends, so a timer set up
    // beforehand does the watching and closes the window from inside.
    void closingTheWindowEndsTheShell()
    {
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        QVERIFY(server.listen());
        TempFolder folder;
        folder.writeConfig(config(m_standIn, kPassword, server.port()));

        // Clears itself when the form is destroyed, which keeps the lambda from using a dead form
        // and lets the last check see that it was freed.
        QPointer<TMain_Form> form;
        bool maximized = false;
        QString caption;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!form)
                form = shownForm();
            // Waiting for the request as well as the window means the form is closed only after
            // the start page has been asked for.
            if (form && server.requestCount("/VX590/") > 0 && form->isVisible()) {
                poll.stop();
                // State and title are copied before close, since the form may not outlive it.
                maximized = form->windowState().testFlag(Qt::WindowMaximized);
                caption = form->windowTitle();
                form->close();
            }
        });
        poll.start(50);
        QTimer::singleShot(60000, qApp, &QCoreApplication::quit); // never hang the test

        QCOMPARE(shell::runShell(*qApp, folder.folder()), 0);
        // The quit after 60 seconds can also end the run with 0. Only a stopped poll proves that
        // the form was found and closed.
        QVERIFY(!poll.isActive());
        QVERIFY(maximized);
        QCOMPARE(caption, kProduct);
        QTRY_VERIFY(form.isNull()); // freed when closed
    }
    void failedCheckShowsNoWindow()
    {
        HttpServer server;
        QVERIFY(server.listen());
        TempFolder folder;
        folder.writeConfig(config(m_standIn, QStringLiteral("wrong"), server.port()));

        // Must be in place before runShell, which would otherwise stop at a message box nobody
        // answers.
        MessageBoxRecorder recorder;
        QCOMPARE(shell::runShell(*qApp, folder.folder()), 1);
        QCOMPARE(recorder.seen.size(), 1);
        QCOMPARE(recorder.seen.constFirst().text,
                 QStringLiteral("不能连接系统数据库,请检查系统配置!"));
        // This holds only if the form of the test before was freed, as shownForm would find a
        // leftover one too.
        QVERIFY(!shownForm());
        QCOMPARE(server.requests().size(), 0);
    }
    void installedShellOpensStartPage()
    {
        InstalledTree tree;
        QVERIFY(tree.copied());
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        QVERIFY(server.listen());
        tree.writeConfig(config(m_standIn, kPassword, server.port()));

        // Declared after the tree and so destroyed before it: when a check fails early, QProcess
        // kills the program while the tree object still exists.
        QProcess shell;
        QVERIFY(startShell(shell, tree));
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/VX590/") > 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::windowNames(shell.processId()),
                                  QStringList{kProduct}, 10000);
        shell.kill();
        shell.waitForFinished();
    }
    void installedShellFailedCheck()
    {
        InstalledTree tree;
        QVERIFY(tree.copied());
        HttpServer server;
        QVERIFY(server.listen());
        tree.writeConfig(config(m_standIn, QStringLiteral("wrong"), server.port()));

        QProcess shell;
        QVERIFY(startShell(shell, tree));
        // Gathers the names from every poll, repeats included, so a window that showed before the
        // message box is still on record when the list is checked.
        QStringList seen;
        const bool boxShown = QTest::qWaitFor(
            [&] {
                seen << testsupport::windowNames(shell.processId());
                return seen.contains(QStringLiteral("提示"));
            },
            30000);
        QVERIFY(boxShown);
        // The user presses Enter on the message box once it has the focus, as they would.
        QVERIFY(!testsupport::waitForFocusedWindow(QStringLiteral("提示"), 10000, shell.processId())
                     .isEmpty());
        // The keys go to whichever window has the focus, hence the wait above.
        QVERIFY(testsupport::pressKeysToFocus(QStringLiteral("Return")));
        QVERIFY(shell.waitForFinished(20000));
        // The exit code means something only after a normal exit, so this is checked first.
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(shell.exitCode(), 1);
        // Takes out every repeat of the box's title. Any name still left, such as the main
        // window's, fails the next check.
        seen.removeAll(QStringLiteral("提示"));
        QCOMPARE(seen, QStringList());
        QCOMPARE(server.requests().size(), 0);
        QVERIFY(m_standIn.logLines().constLast().contains(QLatin1String("result=18456")));
    }
    // The installed shell started while the web server is down: it comes to the start page by
    // itself once the server is up, with no key pressed. Its renderer killed, it says so on
    // standard error and brings the page back.
    void installedShellRecovers()
    {
        InstalledTree tree;
        QVERIFY(tree.copied());
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        QVERIFY(server.listen());
        // Listening once and closing yields a port number for the config at which nothing answers
        // until the server listens on it again.
        const quint16 port = server.port();
        server.close();
        tree.writeConfig(config(m_standIn, kPassword, port));

        QProcess shell;
        // Standard error is read further down, so it can't be forwarded as startShell does.
        shell.setProcessChannelMode(QProcess::SeparateChannels);
        shell.start(tree.program(QStringLiteral("VX590")), {});
        QVERIFY(shell.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::windowNames(shell.processId()),
                                  QStringList{kProduct}, 30000);
        QVERIFY(server.listen(port));
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/VX590/") > 0, 40000);

        // Renderers are forked by the shell's zygote and keep its command line.
        const auto renderers = [&shell] {
            QList<qint64> found;
            for (const qint64 pid : testsupport::descendantProcesses()) {
                const qint64 parent = parentOf(pid);
                QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(parent));
                // With shell 100, zygote 110 and renderer 120, pid 120 has parent 110, whose
                // parent is 100, so it is kept. The zygote itself has the shell as parent and is
                // left out. A process that ends during the scan gives parent 0 and drops out.
                if (parent != shell.processId() && parentOf(parent) == shell.processId() &&
                    cmdline.open(QIODevice::ReadOnly) &&
                    cmdline.readAll().contains("--type=zygote"))
                    found.append(pid);
            }
            return found;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!renderers().isEmpty(), 20000);
        // Counted before the kill, so that one more request can only come from the page being
        // brought back.
        const int loads = server.requestCount("/VX590/");
        // The page's renderer among them; Chromium may hold a spare one too.
        for (const qint64 pid : renderers())
            QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/VX590/"), loads + 1, 30000);
        QByteArray errors;
        // Each read empties the buffer, so the pieces are joined and the whole is searched at
        // every try; the message may arrive split.
        QTRY_VERIFY_WITH_TIMEOUT(
            (errors += shell.readAllStandardError(),
             QString::fromUtf8(errors).contains(QStringLiteral("网页渲染进程已终止：killed"))),
            20000);
        shell.kill();
        shell.waitForFinished();
    }
    // A second shell of the same user, on another display (one shell runs per display), finds
    // the profile in use: it says so and runs all the same.
    void secondShellRunsInMemory()
    {
        InstalledTree tree;
        QVERIFY(tree.copied());
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        QVERIFY(server.listen());
        tree.writeConfig(config(m_standIn, kPassword, server.port()));
        // Its own X server, gone by itself should the test be killed; it names its display on
        // its standard output.
        QProcess display;
        display.start(QStringLiteral("timeout"),
                      {QStringLiteral("120"), QStringLiteral("Xvfb"), QStringLiteral("-displayfd"),
                       QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1024x768x24")});
        QVERIFY(display.waitForStarted());
        // Waits for a whole line, so the display number can't be read half written; "5" then
        // becomes ":5".
        QVERIFY(QTest::qWaitFor([&] { return display.canReadLine(); }, 30000));
        const QString otherDisplay =
            QLatin1Char(':') + QString::fromLatin1(display.readLine().trimmed());

        QProcess first;
        QVERIFY(startShell(first, tree));
        // The first shell must be up before the second starts, so that it is the one holding the
        // profile.
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::windowNames(first.processId()),
                                  QStringList{kProduct}, 30000);
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), otherDisplay);
        second.setProcessEnvironment(environment);
        second.start(tree.program(QStringLiteral("VX590")), {});
        QVERIFY(second.waitForStarted());
        // One request from each shell: the second loads the page although the profile is taken.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/VX590/"), 2, 30000);
        QCOMPARE(second.state(), QProcess::Running);
        const QString folder = QDir(m_dataHome.path()).filePath(QStringLiteral("VX590"));
        QVERIFY(QString::fromUtf8(second.readAllStandardError())
                    .contains(shell::texts::profileInUse(QDir::toNativeSeparators(folder))));
        second.kill();
        first.kill();
        second.waitForFinished();
        first.waitForFinished();
        // Terminate, not kill: timeout passes the signal on to Xvfb, whereas killing timeout would
        // leave Xvfb running.
        display.terminate();
        display.waitForFinished();
    }

private:
    // The shells' profiles, here and in the programs started, instead of the user's.
    QTemporaryDir m_dataHome;
    StandIn m_standIn{[] {
        StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + kPassword};
        return o;
    }()};
};

BROWSER_TEST_MAIN(TestShellStartUp)
#include "tst_shellstartup.moc"
