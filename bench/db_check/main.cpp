// SPDX-License-Identifier: Apache-2.0
// bench_db_check TSQL RUNS (see run.sh): the player's start-up database check against the
// TDS stand-in, accepted and refused, and FreeTDS's own tsql logging in to the same stand-in.
//
// db_check_*: in a fresh process of this program (`--check`, offscreen, QApplication already
// made, as the player has it), from creating a TDM_Form (reading config.ini) until
// gui::checkDatabases() returns: two logins (master, then the application database) when
// accepted, one refused login and the message box when refused. The time a box is up, from
// its Show to its Hide, is left out; the box is accepted as soon as it is shown. *_warm: later
// checks in one process, without the one-time loading of the drivers and the first box's
// set-up.
// db_check_ok_process: that fresh process as a whole, from start to exit, one check.
// db_check_refused_xcb: the refused check on the X display run.sh gives it (Xvfb), where
// showing the box costs more than offscreen; printed only when there is a display.
// db_check_tls_ok: the accepted check against a server that encrypts the login (as 2012 and
// later do by default): the TLS handshake, ours and FreeTDS's, in each login.
// db_check_refused_2000: the refused check against SQL Server 2000, which keeps the connection
// open after a failed login.
// db_check_port_refused: the check against a port where nothing listens; *_before_box: the
// part of it until the message box's first event, the rest being that first box's set-up.
// db_check_trickle_verdict: one check, in a fresh process, against a server that sends the
// login's answer a byte every 0.5 s: the time until the check gives up (its bound is 15 s).
// config_read_16mib_p50: creating the data module (reading config.ini) in this process,
// from a 16 MiB config.ini of blank lines after [Server], and config_read_16mib_cp936_p50
// of lines in code page 936.
// anchor_tsql_*: a whole tsql process, from start to exit: one login (TDS 7.4) straight to
// the application database, then end of input.
#include "Stats.h"

#include "TestSupport.h"

#include "common/DM.h"
#include "common/IniFile.h"
#include "gui/StartUp.h"
#include "player/ReaderPolicy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

using testsupport::StandIn;
using testsupport::TempFolder;

namespace {

const QString kMasterFailed = QStringLiteral("不能连接系统数据库,请检查系统配置!");
const QString kDatabase = QStringLiteral("TovrelDemo");
const QString kPassword = QStringLiteral("bench");

// Accepts each message box once it is shown and keeps the time boxes were up.
class BoxCloser : public QObject
{
public:
    explicit BoxCloser(const QElapsedTimer &clock) : m_clock(clock) {}

    QStringList texts;
    qint64 upNs = 0;
    // When the first box got its first event: the check's own work ends about there.
    qint64 firstBoxAt = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box)
            return false;
        if (firstBoxAt < 0)
            firstBoxAt = m_clock.nsecsElapsed();
        if (event->type() == QEvent::Show) {
            m_shownAt = m_clock.nsecsElapsed();
            texts << box->text();
            QTimer::singleShot(0, box, &QMessageBox::accept);
        } else if (event->type() == QEvent::Hide && m_shownAt >= 0) {
            upNs += m_clock.nsecsElapsed() - m_shownAt;
            m_shownAt = -1;
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    qint64 m_shownAt = -1;
};

// `--check FOLDER ok|refused COUNT`: COUNT checks in this process, one "check MS" line each.
int runChecks(int argc, char *argv[])
{
    QApplication app(argc, argv);
    gui::installChineseTranslation(app);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const bool expectOpen = qstrcmp(argv[3], "ok") == 0;
    const int count = std::max(1, QString::fromLocal8Bit(argv[4]).toInt());

    QTextStream out(stdout);
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        BoxCloser closer(clock);
        app.installEventFilter(&closer);
        clock.start();
        common::TDM_Form dm(player::readerPolicy(), folder);
        const bool opened = gui::checkDatabases(dm);
        const qint64 ns = clock.nsecsElapsed() - closer.upNs;
        app.removeEventFilter(&closer);
        const QStringList expectedBoxes = expectOpen ? QStringList() : QStringList{kMasterFailed};
        if (opened != expectOpen || closer.texts != expectedBoxes) {
            std::fprintf(stderr, "check %d: opened=%d, boxes: %s\n", i + 1, int(opened),
                         qPrintable(closer.texts.join(QLatin1String(" | "))));
            return 3;
        }
        const qint64 beforeBox = closer.firstBoxAt < 0 ? ns : closer.firstBoxAt;
        out << "check " << QString::number(ns / 1e6, 'f', 3) << ' '
            << QString::number(beforeBox / 1e6, 'f', 3) << Qt::endl;
    }
    return 0;
}

struct ProcessRun
{
    double processMs = -1;
    QList<double> checkMs;
    QList<double> beforeBoxMs;
};

ProcessRun runProcess(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &environment, int expectedExit)
{
    ProcessRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // A login waits at most 15 s for the server; twice that means something is wrong.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        std::fprintf(stderr, "%s did not finish\n", qPrintable(program));
        return run;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    const QByteArray out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != expectedExit) {
        std::fprintf(stderr, "%s %s: exit %d, expected %d\n%s%s", qPrintable(program),
                     qPrintable(arguments.join(QLatin1Char(' '))), process.exitCode(), expectedExit,
                     out.constData(), process.readAllStandardError().constData());
        return run;
    }
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("check ")) {
            const QList<QByteArray> words = line.mid(6).split(' ');
            run.checkMs.append(words.value(0).toDouble());
            run.beforeBoxMs.append(words.value(1).toDouble());
        }
    }
    run.processMs = ms;
    return run;
}

QString config(const QString &serverName, const QString &password)
{
    return QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=sa\r\nUserPassword=%2\r\n"
                          "DataBase=%3\r\n")
        .arg(serverName, password, kDatabase);
}

void print(const char *name, const QList<double> &values)
{
    std::printf("%s %.1f ms\n", name, bench::median(values));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--check") == 0)
        return runChecks(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TSQL RUNS\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString tsql = QString::fromLocal8Bit(argv[1]);
    const int runs = std::max(5, QString::fromLocal8Bit(argv[2]).toInt());

    StandIn::Options options;
    options.logins = QStringList{QStringLiteral("sa:") + kPassword};
    options.databases = QStringList{kDatabase};
    options.lifetimeSeconds = 600;
    StandIn standIn(options);
    StandIn::Options tlsOptions = options;
    tlsOptions.arguments = QStringList{QStringLiteral("--encrypt"), QStringLiteral("off")};
    StandIn tlsStandIn(tlsOptions);
    StandIn::Options sql2000Options = options;
    sql2000Options.arguments = QStringList{QStringLiteral("--tds"), QStringLiteral("7.1")};
    StandIn sql2000StandIn(sql2000Options);
    if (!standIn.isRunning() || !tlsStandIn.isRunning() || !sql2000StandIn.isRunning()) {
        std::fprintf(stderr, "the TDS stand-in did not start\n");
        return 1;
    }
    TempFolder okFolder;
    okFolder.writeConfig(config(standIn.serverName(), kPassword));
    TempFolder refusedFolder;
    refusedFolder.writeConfig(config(standIn.serverName(), QStringLiteral("wrong")));
    TempFolder tlsFolder;
    tlsFolder.writeConfig(config(tlsStandIn.serverName(), kPassword));
    TempFolder sql2000Folder;
    sql2000Folder.writeConfig(config(sql2000StandIn.serverName(), QStringLiteral("wrong")));
    TempFolder portRefusedFolder;
    const QString refusedServer = testsupport::refusedServerName();
    if (refusedServer.isEmpty())
        return 1;
    portRefusedFolder.writeConfig(config(refusedServer, kPassword));

    QProcessEnvironment checkEnvironment = QProcessEnvironment::systemEnvironment();
    checkEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The product pins TDS 7.4 in its connection string; tsql gets it this way.
    QProcessEnvironment tsqlEnvironment = QProcessEnvironment::systemEnvironment();
    tsqlEnvironment.insert(QStringLiteral("TDSVER"), QStringLiteral("7.4"));
    const QString self = QCoreApplication::applicationFilePath();
    const bool onDisplay = qEnvironmentVariableIsSet("DISPLAY");
    QProcessEnvironment xcbEnvironment = QProcessEnvironment::systemEnvironment();
    xcbEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    auto check = [&](const TempFolder &folder, const char *expect, int count,
                     const QProcessEnvironment &environment) {
        return runProcess(self,
                          {QStringLiteral("--check"), folder.folder(), QLatin1String(expect),
                           QString::number(count)},
                          environment, 0);
    };
    auto login = [&](const QString &password, int expectedExit) {
        return runProcess(tsql,
                          {QStringLiteral("-o"), QStringLiteral("q"), QStringLiteral("-H"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                           QString::number(standIn.port()), QStringLiteral("-U"),
                           QStringLiteral("sa"), QStringLiteral("-P"), password,
                           QStringLiteral("-D"), kDatabase},
                          tsqlEnvironment, expectedExit);
    };

    QList<double> ok, okProcess, refused, refusedXcb, tsqlOk, tsqlRefused, tlsOk, refused2000,
        portRefused, portRefusedBeforeBox;
    // The cases take turns, so a change in the machine's load falls on all of them.
    for (int i = 0; i < runs; ++i) {
        const ProcessRun okRun = check(okFolder, "ok", 1, checkEnvironment);
        const ProcessRun refusedRun = check(refusedFolder, "refused", 1, checkEnvironment);
        if (onDisplay) {
            const ProcessRun xcbRun = check(refusedFolder, "refused", 1, xcbEnvironment);
            if (xcbRun.checkMs.size() != 1)
                return 1;
            refusedXcb.append(xcbRun.checkMs.first());
        }
        const ProcessRun tlsRun = check(tlsFolder, "ok", 1, checkEnvironment);
        const ProcessRun sql2000Run = check(sql2000Folder, "refused", 1, checkEnvironment);
        const ProcessRun portRefusedRun = check(portRefusedFolder, "refused", 1, checkEnvironment);
        const ProcessRun tsqlOkRun = login(kPassword, 0);
        const ProcessRun tsqlRefusedRun = login(QStringLiteral("wrong"), 1);
        if (okRun.checkMs.size() != 1 || refusedRun.checkMs.size() != 1 ||
            tlsRun.checkMs.size() != 1 || sql2000Run.checkMs.size() != 1 ||
            portRefusedRun.checkMs.size() != 1 || tsqlOkRun.processMs < 0 ||
            tsqlRefusedRun.processMs < 0)
            return 1;
        tlsOk.append(tlsRun.checkMs.first());
        refused2000.append(sql2000Run.checkMs.first());
        portRefused.append(portRefusedRun.checkMs.first());
        portRefusedBeforeBox.append(portRefusedRun.beforeBoxMs.first());
        ok.append(okRun.checkMs.first());
        okProcess.append(okRun.processMs);
        refused.append(refusedRun.checkMs.first());
        tsqlOk.append(tsqlOkRun.processMs);
        tsqlRefused.append(tsqlRefusedRun.processMs);
        std::fprintf(stderr,
                     "run %d: ok %.1f ms (process %.1f), refused %.1f ms (on X %.1f), "
                     "TLS ok %.1f ms, 2000 refused %.1f ms, port refused %.1f ms, "
                     "tsql ok %.1f ms, tsql refused %.1f ms\n",
                     i + 1, ok.last(), okProcess.last(), refused.last(),
                     onDisplay ? refusedXcb.last() : -1.0, tlsOk.last(), refused2000.last(),
                     portRefused.last(), tsqlOk.last(), tsqlRefused.last());
    }
    // Later checks in one process: the login path without loading Qt's ODBC plugin and the
    // driver, and without the first message box's set-up.
    ProcessRun okWarm = check(okFolder, "ok", runs + 1, checkEnvironment);
    ProcessRun refusedWarm = check(refusedFolder, "refused", runs + 1, checkEnvironment);
    if (okWarm.checkMs.size() != runs + 1 || refusedWarm.checkMs.size() != runs + 1)
        return 1;
    okWarm.checkMs.removeFirst();
    refusedWarm.checkMs.removeFirst();

    // Every check and login reached the stand-in as intended: two logins per accepted check
    // (master, then the application database), one refused login per refused one.
    const QStringList log = standIn.logLines();
    const int checksOk = 2 * runs + 1;
    const int checksRefused = (onDisplay ? 3 : 2) * runs + 1;
    const qsizetype masterOk =
        log.filter(QStringLiteral("login user=sa database=master result=ok")).size();
    const qsizetype databaseOk =
        log.filter(QStringLiteral("login user=sa database=TovrelDemo result=ok")).size();
    const qsizetype masterRefused =
        log.filter(QStringLiteral("login user=sa database=master result=18456")).size();
    const qsizetype databaseRefused =
        log.filter(QStringLiteral("login user=sa database=TovrelDemo result=18456")).size();
    if (masterOk != checksOk || databaseOk != checksOk + runs || masterRefused != checksRefused ||
        databaseRefused != runs) {
        std::fprintf(stderr,
                     "the stand-in saw %lld/%lld accepted and %lld/%lld refused logins "
                     "(master/%s)\n",
                     qlonglong(masterOk), qlonglong(databaseOk), qlonglong(masterRefused),
                     qlonglong(databaseRefused), qPrintable(kDatabase));
        return 1;
    }

    print("db_check_ok_p50", ok);
    print("db_check_refused_p50", refused);
    if (onDisplay)
        print("db_check_refused_xcb_p50", refusedXcb);
    print("db_check_ok_warm_p50", okWarm.checkMs);
    print("db_check_refused_warm_p50", refusedWarm.checkMs);
    print("db_check_ok_process_p50", okProcess);
    print("db_check_tls_ok_p50", tlsOk);
    print("db_check_refused_2000_p50", refused2000);
    print("db_check_port_refused_p50", portRefused);
    print("db_check_port_refused_before_box_p50", portRefusedBeforeBox);

    StandIn::Options trickleOptions = options;
    trickleOptions.mode = QStringLiteral("trickle");
    StandIn trickleStandIn(trickleOptions);
    TempFolder trickleFolder;
    trickleFolder.writeConfig(config(trickleStandIn.serverName(), kPassword));
    const ProcessRun trickleRun = check(trickleFolder, "refused", 1, checkEnvironment);
    if (trickleRun.checkMs.size() != 1) {
        std::fprintf(stderr, "the check against the trickling server failed\n");
        return 1;
    }
    QList<double> readBlank, readCp936;
    for (const auto &[line, times] : {std::pair<QByteArray, QList<double> *>{"\r\n", &readBlank},
                                      {common::IniFile::encode(QStringLiteral("注释=车险理赔\r\n"),
                                                               common::IniFile::Encoding::Gb18030),
                                       &readCp936}}) {
        TempFolder folder;
        QByteArray content("[Server]\r\n");
        while (content.size() + line.size() < 16 * 1024 * 1024 - 256)
            content += line;
        // The keys at the end of the same section.
        content += config(refusedServer, kPassword).toLatin1().mid(10);
        QFile file(folder.filePath(QStringLiteral("config.ini")));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return 1;
        file.close();
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer clock;
            clock.start();
            const common::TDM_Form dm(player::readerPolicy(), folder.folder());
            times->append(clock.nsecsElapsed() / 1e6);
            if (dm.settings().UserPassword != kPassword) {
                std::fprintf(stderr, "the 16 MiB config.ini read wrong\n");
                return 1;
            }
        }
    }
    print("db_check_trickle_verdict", trickleRun.checkMs);
    print("config_read_16mib_p50", readBlank);
    print("config_read_16mib_cp936_p50", readCp936);
    print("anchor_tsql_ok_p50", tsqlOk);
    print("anchor_tsql_refused_p50", tsqlRefused);
    std::printf("db_check_ok_process_ratio %.2f\n",
                bench::median(okProcess) / bench::median(tsqlOk));
    return 0;
}
