// SPDX-License-Identifier: Apache-2.0
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <sys/resource.h>

using namespace testsupport;

// The installed programs from a terminal: --check, --help and --version need no display.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // The statuses are 0 for success, 1 for a failed check and 2 for an option the program does
    // not know. out is the start of standard output, or empty when nothing may be printed there;
    // err is a part of standard error.
    void fromATerminal_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("password"); // the config.ini's; the stand-in takes "secret"
        QTest::addColumn<QString>("kind");     // the stand-in's options
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // %1: the stand-in's server name
        QTest::addColumn<QString>("err");
        const QString master = QStringLiteral("不能连接系统数据库,请检查系统配置!");
        const QString clear = QStringLiteral("ok: master and TovrelDemo on %1 (TDS 7.4, login not "
                                             "encrypted: the server offers no encryption)");
        // Stops just before the driver's own words, which is why err is looked for with contains()
        // and not compared whole.
        const QString refused =
            master +
            QStringLiteral(
                "\n数据库服务器 %1：登录被拒绝（18456），请检查用户名和密码。驱动程序的原话：");
        // clang-format off
        QTest::newRow("player check") << "VX590_Theory" << QStringList{"--check"} << "secret" << "" << 0 << clear << "";
        QTest::newRow("player check refused") << "VX590_Theory" << QStringList{"--check"} << "wrong" << "" << 1 << "" << refused;
        // With "--encrypt off" the expected line still reports TLS 1.2, so this differs from a
        // server that offers no encryption, which the rows without the option stand for.
        QTest::newRow("shell check, TLS") << "VX590" << QStringList{"--check"} << "secret" << "--encrypt off" << 0 << "ok: master and TovrelDemo on %1 (TDS 7.4, TLS 1.2)" << "";
        QTest::newRow("shell check, 2000") << "VX590" << QStringList{"--check"} << "secret" << "--tds 7.1" << 0 << "ok: master and TovrelDemo on %1 (TDS 7.1, login not encrypted: the server offers no encryption)" << "";
        QTest::newRow("shell check refused, 2000") << "VX590" << QStringList{"--check"} << "wrong" << "--tds 7.1" << 1 << "" << refused;
        QTest::newRow("player version") << "VX590_Theory" << QStringList{"--version"} << "secret" << "" << 0 << "VX590_Theory 1.0" << "";
        QTest::newRow("shell help") << "VX590" << QStringList{"--help"} << "secret" << "" << 0 << "Usage: VX590 [options]" << "";
        QTest::newRow("setup version") << "Brennock" << QStringList{"-v"} << "secret" << "" << 0 << "Brennock 1.0" << "";
        // Brennock does not know --check, so the answer is a usage error with status 2, not a
        // failed check with status 1.
        QTest::newRow("setup has no check") << "Brennock" << QStringList{"--check"} << "secret" << "" << 2 << "" << "Unknown option 'check'";
        QTest::newRow("unknown option") << "VX590_Theory" << QStringList{"--bogus"} << "secret" << "" << 2 << "" << "Unknown option 'bogus'";
        // clang-format on
    }
    void fromATerminal()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        StandIn::Options options;
        // Skipping empty parts matters for the rows with no options: "" gives an empty list
        // instead of one empty argument.
        options.arguments = kind.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        StandIn standIn(options);
        QVERIFY(standIn.isRunning());
        out.replace(QLatin1String("%1"), standIn.serverName());
        err.replace(QLatin1String("%1"), standIn.serverName());
        InstalledTree tree;
        QVERIFY(tree.copied());
        tree.writeConfig(serverConfig(standIn.serverName(), password));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY a program that tried to open an X display would fail. QT_QPA_PLATFORM
        // goes as well, since a value such as offscreen in the test's environment would hide that.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.start(tree.program(program), arguments);
        QVERIFY(process.waitForFinished(30000));
        const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        // A failed check says nothing on standard output.
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
        QVERIFY2(err.isEmpty() || stdErr.contains(err), qPrintable(stdErr));
        // The password is never printed.
        QVERIFY(!stdOut.contains(password) && !stdErr.contains(password));
        // A successful check prints exactly one line. For version and help only the start is
        // fixed, so their further text may change.
        if (out.startsWith(QLatin1String("ok:")))
            QCOMPARE(stdOut, out + QLatin1Char('\n'));
    }

    // The installed check keeps to its 15 s whatever the server does, says why, and never
    // holds what a server floods it with.
    void hostileServerCheckedInTime_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // clang-format off
        QTest::newRow("player, flood") << "VX590_Theory" << "--mode flood" << "服务器的应答超过了 TDS 允许的大小，没有读下去";
        QTest::newRow("shell, oversized") << "VX590" << "--mode oversized" << "服务器的应答超过了 TDS 允许的大小，没有读下去";
        // The server keeps answering without finishing the login, so the 15 s must cover the login
        // as a whole and not each wait for data.
        QTest::newRow("player, trickle") << "VX590_Theory" << "--mode trickle" << "服务器有应答，但登录在 15 秒内没有完成";
        QTest::newRow("shell, silent after TLS") << "VX590" << "--encrypt on --mode silent-after-tls" << "服务器有应答，但登录在 15 秒内没有完成";
        // clang-format on
    }
    void hostileServerCheckedInTime()
    {
        QFETCH(QString, program);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        StandIn::Options options;
        options.arguments = kind.split(QLatin1Char(' '));
        StandIn standIn(options);
        QVERIFY(standIn.isRunning());
        InstalledTree tree;
        QVERIFY(tree.copied());
        tree.writeConfig(serverConfig(standIn.serverName(), QStringLiteral("secret")));

        QProcess process;
        QElapsedTimer clock;
        // Started before the process, so that the time the program takes to load counts too.
        clock.start();
        process.start(tree.program(program), {QStringLiteral("--check")});
        // Waits well past the limit, so that a slow check still ends and fails below with its
        // measured time.
        QVERIFY(process.waitForFinished(30000));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString stdErr = QString::fromLocal8Bit(process.readAllStandardError());
        // Compared whole, unlike in fromATerminal(): here no words of the driver follow, and the
        // line break at the end counts.
        QCOMPARE(stdErr, QStringLiteral("不能连接系统数据库,请检查系统配置!\n数据库服务器 %1：%2\n")
                             .arg(standIn.serverName(), reason));
        // The program's start included; the check itself ends at 15 s.
        QVERIFY2(elapsed < 16000, qPrintable(QString::number(elapsed)));
        // Linux gives ru_maxrss in KiB, so the limit of 300 * 1024 is 300 MiB. For children it is
        // the largest single one waited for so far, not a sum, so a child from an earlier row can
        // also push it over.
        struct rusage usage;
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
        QVERIFY2(usage.ru_maxrss < 300 * 1024, qPrintable(QString::number(usage.ru_maxrss)));
    }
};

// Uses QCoreApplication, so the test itself runs without a display too.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
