// SPDX-License-Identifier: Apache-2.0
#include "common/DM.h"
#include "common/IniFile.h"
#include "common/ServerSettings.h"
#include "gui/StartUp.h"

#include "MessageBoxRecorder.h"
#include "ReaderPolicies.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTest>

#include <sys/stat.h>

using common::TDM_Form;
using testsupport::MessageBoxRecorder;
using testsupport::policyOf;
using testsupport::Program;
using testsupport::StandIn;
using testsupport::TempFolder;

namespace {
// The semicolon and braces mean something in connection strings and config files, so a row that
// logs in with this password also shows that they reach the server unchanged. It serves as the
// probe for leaks too: several tests search the shown texts for it.
const QString kPassword = QStringLiteral("Zq9;s{e}cret");
// Compared as a whole, punctuation included. It has an ASCII comma and exclamation mark, while the
// texts for a database that can't be opened use full-width commas; making them alike here would
// break the comparisons.
const QString kMasterFailed = QStringLiteral("不能连接系统数据库,请检查系统配置!");

QString config(const StandIn &standIn, const QString &password, const QString &database)
{
    return testsupport::serverConfig(standIn.serverName(), password, database);
}

// Tells whether a named connection exists and is open, without changing it. Asking contains()
// first avoids looking up a name that was never added, and passing false to database() matters
// because its default would try to open a closed connection and so spoil the answer.
bool isOpen(const QString &name)
{
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}
} // namespace

class TestStartUpCheck : public QObject
{
    Q_OBJECT

private slots:
    // Goes in once before the tests, since openDatabases compares the box's button caption in
    // Chinese.
    void initTestCase() { gui::installChineseTranslation(*qApp); }

    void openDatabases_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message"); // the whole text, or its start before "…"
        // Tells the two failures apart. The check opens master first and the configured database
        // second: a wrong password leaves both closed, while a missing database leaves master open
        // and fails on the second.
        QTest::addColumn<bool>("masterOpen");

        // The closing "…" is a mark for this test, not part of the program's text; it says that
        // the driver's words follow. The two programs word this failure differently, so the rows
        // need a text for each, whereas a failed master connection reads the same in both.
        const QString noDbPlayer = QStringLiteral("不能连接账套数据库，请检查系统配置，…");
        const QString noDbShell = QStringLiteral("不能连接系统数据库，请检查系统配置，…");
        // clang-format off
        QTest::newRow("player ok") << Program::Player << kPassword << "TovrelDemo" << true << "" << true;
        QTest::newRow("shell ok") << Program::Shell << kPassword << "CarInsuranceAdjustment" << true << "" << true;
        QTest::newRow("player wrong password") << Program::Player << "bad" << "TovrelDemo" << false << kMasterFailed << false;
        QTest::newRow("shell wrong password") << Program::Shell << "bad" << "TovrelDemo" << false << kMasterFailed << false;
        QTest::newRow("player missing database") << Program::Player << kPassword << "Nope" << false << noDbPlayer << true;
        QTest::newRow("shell missing database") << Program::Shell << kPassword << "Nope" << false << noDbShell << true;
        // clang-format on
    }
    void openDatabases()
    {
        QFETCH(Program, program);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        QFETCH(bool, masterOpen);

        StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + kPassword};
        StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        TempFolder folder;
        folder.writeConfig(config(standIn, password, database));

        MessageBoxRecorder recorder;
        TDM_Form dm(policyOf(program), folder.folder());
        QCOMPARE(gui::checkDatabases(dm), opened);
        QCOMPARE(isOpen(TDM_Form::Master_Con), masterOpen);
        QCOMPARE(isOpen(TDM_Form::ADOConnection1), opened);
        // A passing check must be silent. The return also keeps the success rows away from first()
        // below, which needs a list that is not empty.
        if (message.isEmpty()) {
            QCOMPARE(recorder.seen.size(), 0);
            return;
        }
        QCOMPARE(recorder.seen.size(), 1);
        const MessageBoxRecorder::Seen &box = recorder.seen.first();
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
        // chopped(1) drops the mark, so the "Nope" rows compare the text up to and including its
        // last full-width comma. Messages without the mark must match in full.
        if (message.endsWith(QChar(u'…'))) {
            QVERIFY2(box.text.startsWith(message.chopped(1)), qPrintable(box.text));
            // The provider's own text follows.
            QVERIFY2(box.text.contains(QLatin1String("Cannot open database \"Nope\"")),
                     qPrintable(box.text));
        } else {
            QCOMPARE(box.text, message);
        }
        QVERIFY(!box.text.contains(kPassword));
        // Both kinds of failure must have tried master exactly once. After a wrong password this
        // shows that the refused login was not repeated; after a missing database, that master was
        // not opened again.
        QCOMPARE(standIn.logLines().filter(QLatin1String("database=master")).size(), 1);
    }

    // The box keeps its text; the detail says where, why in our words, and the driver's text.
    void failureSaysWhy_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("arguments"); // the stand-in's, "" for none
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("encrypt"); // config.ini's Encrypt=yes
        // Empty for a row that is expected to succeed; the test takes the expected result of
        // OpenDatabases from that.
        QTest::addColumn<QString>("box");  // its whole text, or its start before "…"
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("provider"); // what the driver's text holds, "" for none
        QTest::addColumn<bool>("loginSent");

        const QString noDb = QStringLiteral("不能连接账套数据库，请检查系统配置，…");
        const QString refused = QStringLiteral("登录被拒绝（18456），请检查用户名和密码");
        const QString loginFailed = QStringLiteral("Login failed for user 'sa'.");
        // clang-format off
        QTest::newRow("wrong password") << Program::Player << "" << "bad" << "TovrelDemo" << false << kMasterFailed << refused << loginFailed << true;
        QTest::newRow("wrong password, 2000") << Program::Shell << "--tds 7.1" << "bad" << "TovrelDemo" << false << kMasterFailed << refused << loginFailed << true;
        QTest::newRow("wrong password, forced encryption") << Program::Shell << "--encrypt req" << "bad" << "TovrelDemo" << false << kMasterFailed << refused << loginFailed << true;
        QTest::newRow("missing database") << Program::Player << "" << kPassword << "Nope" << false << noDb << QStringLiteral("没有数据库“Nope”（4060）") << "Cannot open database \"Nope\"" << true;
        QTest::newRow("connection refused") << Program::Player << "refused" << kPassword << "TovrelDemo" << false << kMasterFailed << QStringLiteral("连接被拒绝，这个端口上没有 SQL Server 在监听") << "" << false;
        // Encryption covers the login even when the server has it off for the rest, so a failed
        // handshake must end the attempt before the password goes out: loginSent is false.
        QTest::newRow("TLS refused") << Program::Shell << "--encrypt off --mode tls-refused" << kPassword << "TovrelDemo" << false << kMasterFailed << QStringLiteral("TLS 握手失败") << "TLS: " << false;
        QTest::newRow("Encrypt=yes, no encryption offered") << Program::Player << "--tds 7.1" << kPassword << "TovrelDemo" << true << kMasterFailed << QStringLiteral("服务器不提供加密；config.ini 中有 Encrypt=yes，所以没有把密码明文发出去") << "" << false;
        // The one row that succeeds. Encrypt=yes is satisfied when the login itself is encrypted,
        // so this server is accepted, while the one in the row above, which offers no encryption
        // at all, is not.
        QTest::newRow("Encrypt=yes, login-only encryption") << Program::Player << "--encrypt off" << kPassword << "TovrelDemo" << true << "" << "" << "" << true;
        // clang-format on
    }
    void failureSaysWhy()
    {
        QFETCH(Program, program);
        QFETCH(QString, arguments);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(bool, encrypt);
        QFETCH(QString, box);
        QFETCH(QString, reason);
        QFETCH(QString, provider);
        QFETCH(bool, loginSent);

        StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + kPassword};
        if (arguments != QLatin1String("refused"))
            o.arguments = arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        QString server = standIn.serverName();
        if (arguments == QLatin1String("refused")) {
            server = testsupport::refusedServerName();
            QVERIFY(!server.isEmpty());
        }
        TempFolder folder;
        // The extra line is appended to the finished text, so it belongs to whichever section
        // serverConfig ends with. A section added at the end of that text would take Encrypt with
        // it.
        folder.writeConfig(testsupport::serverConfig(server, password, database) +
                           (encrypt ? QStringLiteral("Encrypt=yes\r\n") : QString()));

        TDM_Form dm(policyOf(program), folder.folder());
        QString error, detail;
        // error receives what a box would show, and detail the longer explanation. Calling the
        // data module directly gives the test both.
        const bool opened = dm.OpenDatabases(&error, &detail);
        QCOMPARE(opened, box.isEmpty());
        if (box.endsWith(QChar(u'…')))
            QVERIFY2(error.startsWith(box.chopped(1)) && error.contains(provider),
                     qPrintable(error));
        else
            QCOMPARE(error, box);
        // On success the negotiated version is checked as well, so the Encrypt=yes row can't pass
        // over a plain connection.
        if (opened) {
            QCOMPARE(dm.login().tlsVersion, QStringLiteral("TLS 1.2"));
        } else {
            // The detail must open with the server as config.ini names it, then the reason in the
            // program's own words. The driver's text may come only after that, behind its own
            // introduction, and is looked for only in rows that name some.
            const QString start = QStringLiteral("数据库服务器 %1：%2").arg(server, reason);
            QVERIFY2(detail.startsWith(start), qPrintable(detail));
            if (!provider.isEmpty())
                QVERIFY2(detail.contains(QStringLiteral("。驱动程序的原话：")) &&
                             detail.contains(provider),
                         qPrintable(detail));
        }
        QVERIFY(!error.contains(kPassword) && !detail.contains(kPassword));
        // Encrypt=yes sends no password in clear, and a port that refuses gets no login.
        QCOMPARE(
            !standIn.logLines().filter(QRegularExpression(QStringLiteral("^login "))).isEmpty(),
            loginSent);
    }

    // A missing file is not fatal by itself. The check first shows the notice with the path, then
    // goes on with empty settings and fails at master, which gives two boxes in that order.
    void missingConfigShowsPathThenFailsWithEmptySettings()
    {
        TempFolder folder;
        MessageBoxRecorder recorder;
        TDM_Form dm(policyOf(Program::Shell), folder.folder());
        QCOMPARE(dm.settings().ServerName, QString());
        QCOMPARE(dm.settings().ProductName, QString());
        QVERIFY(!gui::checkDatabases(dm));
        QCOMPARE(recorder.seen.size(), 2);
        QCOMPARE(recorder.seen.at(0).text, QStringLiteral("配置文件[") + folder.folder() +
                                               QStringLiteral("config.ini]不存在!"));
        QCOMPARE(recorder.seen.at(0).title, QStringLiteral("提示"));
        QCOMPARE(recorder.seen.at(1).text, kMasterFailed);
    }

    // A link to nowhere is a missing file, and the reason says the server has no name.
    void danglingConfigLinkSaysTheServerHasNoName()
    {
        TempFolder folder;
        // The first argument is the target, which is never created, and the second is the link.
        // The folder therefore does have an entry called config.ini, but opening it finds no file.
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone/config.ini")),
                            folder.filePath(QStringLiteral("config.ini"))));
        TDM_Form dm(policyOf(Program::Player), folder.folder());
        QCOMPARE(dm.configNotice(), QStringLiteral("配置文件[") + folder.folder() +
                                        QStringLiteral("config.ini]不存在!"));
        QString error, detail;
        // The notice and the error stay separate: the missing file is reported by configNotice(),
        // while OpenDatabases reports the failed connection, with the empty server name as its
        // reason.
        QVERIFY(!dm.OpenDatabases(&error, &detail));
        QCOMPARE(error, kMasterFailed);
        QVERIFY2(detail.startsWith(QStringLiteral("没有数据库服务器名（ServerName 为空）：")),
                 qPrintable(detail));
    }

    // What is wrong with config.ini is said, and no database is tried with settings it lacks.
    void unreadableConfigNamedBeforeAnyConnection_data()
    {
        // The helper also has to add the columns kind and reason, which the test fetches.
        testsupport::addRefusedFileRows({"fifo", "folder", "large", "loop"});
    }
    void unreadableConfigNamedBeforeAnyConnection()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        StandIn standIn;
        QVERIFY(standIn.isRunning());
        TempFolder folder;
        const QString path = folder.filePath(QStringLiteral("config.ini"));
        QVERIFY(testsupport::makeRefusedFile(path, kind));
        // The recorder and the data module are made anew for each program, so the box count starts
        // at zero and the first module, with its fixed connection names, is gone before the second
        // is built.
        for (const Program program : {Program::Player, Program::Shell}) {
            MessageBoxRecorder recorder;
            TDM_Form dm(policyOf(program), folder.folder());
            QVERIFY(!gui::checkDatabases(dm));
            // One box here, against two for a missing file: an unreadable file stops the check
            // before a connection is tried, so no message about master follows.
            QCOMPARE(recorder.seen.size(), 1);
            QCOMPARE(recorder.seen.at(0).title, QStringLiteral("提示"));
            QCOMPARE(recorder.seen.at(0).text,
                     QStringLiteral("配置文件读取失败：") + path + QStringLiteral(": ") + reason);
        }
        QCOMPARE(standIn.logLines(), QStringList());
    }

    // The data module only says what went wrong, in the texts the boxes then show; the
    // programs show them.
    void dataModuleShowsNoBox()
    {
        StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + kPassword};
        StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        // Covers all three blocks below and is checked once at the end. The blocks are scopes so
        // that each data module is destroyed before the next one uses the same connection names.
        MessageBoxRecorder recorder;
        QString error;
        {
            TempFolder folder;
            TDM_Form dm(policyOf(Program::Shell), folder.folder());
            QCOMPARE(dm.configNotice(), QStringLiteral("配置文件[") + folder.folder() +
                                            QStringLiteral("config.ini]不存在!"));
            // The detail argument may be left out; callers that need just the box's text pass
            // error alone.
            QVERIFY(!dm.OpenDatabases(&error));
            QCOMPARE(error, kMasterFailed);
        }
        {
            TempFolder folder;
            const QString path = folder.filePath(QStringLiteral("config.ini"));
            QVERIFY(testsupport::makeRefusedFile(path, QStringLiteral("folder")));
            TDM_Form dm(policyOf(Program::Player), folder.folder());
            // For a file that exists but can't be read, the notice stays empty and the path and
            // reason come through OpenDatabases' error instead. Filling both would show the same
            // trouble twice.
            QCOMPARE(dm.configNotice(), QString());
            QVERIFY(!dm.OpenDatabases(&error));
            QVERIFY2(error.startsWith(QStringLiteral("配置文件读取失败：") + path),
                     qPrintable(error));
        }
        {
            TempFolder folder;
            folder.writeConfig(config(standIn, kPassword, QStringLiteral("Nope")));
            TDM_Form dm(policyOf(Program::Player), folder.folder());
            QVERIFY(!dm.OpenDatabases(&error));
            QVERIFY2(error.startsWith(QStringLiteral("不能连接账套数据库，请检查系统配置，")),
                     qPrintable(error));
            QVERIFY2(error.contains(QLatin1String("Cannot open database \"Nope\"")),
                     qPrintable(error));
        }
        QCOMPARE(recorder.seen.size(), 0);
    }

    // Chinese logins saved by the setup tool into the installed, plain ASCII config.ini are
    // the logins the player and the shell then try.
    void chineseLoginSavedBySetupLogsIn_data()
    {
        QTest::addColumn<QString>("user");
        // In code page 936 this name is the bytes D1 A7 D4 B1, which also form two valid two-byte
        // UTF-8 characters. A reader that picks the encoding by testing for valid UTF-8 would take
        // it for other letters. 教师 starts with BD, which can't begin a UTF-8 character, so it
        // doesn't have this ambiguity.
        QTest::newRow("学员 (its code page 936 bytes are valid UTF-8)") << QStringLiteral("学员");
        QTest::newRow("教师") << QStringLiteral("教师");
        QTest::newRow("张老师") << QStringLiteral("张老师");
    }
    void chineseLoginSavedBySetupLogsIn()
    {
        QFETCH(QString, user);
        const QString password = QStringLiteral("s3;cret");
        StandIn::Options o;
        o.logins = QStringList{user + QLatin1Char(':') + password};
        StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        TempFolder folder;
        // The starting file has another server and user and no UserPassword line, so the setup
        // step must replace existing values and add a missing key before a login can succeed.
        folder.writeConfig(QStringLiteral("[Server]\r\nServerName=.\r\nUserName=sa\r\n"
                                          "DataBase=TovrelDemo\r\n"));
        common::IniFile ini(folder.filePath(QStringLiteral("config.ini")));
        // The settings are five strings given by position: server, user, password, database and an
        // address. Swapping two of them still compiles and shows up only as a failed login.
        QVERIFY(common::writeSetupSettings(ini, {standIn.serverName(), user, password,
                                                 QStringLiteral("TovrelDemo"),
                                                 QStringLiteral("127.0.0.1")}));
        for (const Program program : {Program::Player, Program::Shell}) {
            MessageBoxRecorder recorder;
            TDM_Form dm(policyOf(program), folder.folder());
            // Checked before the login, so a name damaged in writing or reading is told apart from
            // one the connection fails to pass on. The password is proved by the login itself.
            QCOMPARE(dm.settings().UserName, user);
            QVERIFY(gui::checkDatabases(dm));
            QCOMPARE(recorder.seen.size(), 0);
        }
    }

    // A server that accepts and then never answers must not keep the program waiting.
    void silentServerEndsTheCheck()
    {
        StandIn::Options o;
        // No login is set up, as this mode never gets as far as checking one.
        o.mode = QStringLiteral("hang");
        StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        TempFolder folder;
        folder.writeConfig(config(standIn, kPassword, "TovrelDemo"));
        TDM_Form dm(policyOf(Program::Player), folder.folder());
        QString error, detail;
        QVERIFY(!dm.OpenDatabases(&error, &detail));
        QCOMPARE(error, kMasterFailed);
        // The whole detail is compared, so no driver text may follow. "没有应答" is for a server that
        // sent nothing; one that answers but doesn't finish the login gets another reason, which
        // hostileServerEndsTheCheckInTime covers.
        QCOMPARE(detail,
                 QStringLiteral("数据库服务器 %1：15 秒内没有应答").arg(standIn.serverName()));
    }

    // Windows takes the quotes off a value; blanks at a value's end and " ;" stay part of
    // it, and when the check then fails its reason names them, never showing the value.
    void valuesAsWindowsReadsThem_data()
    {
        QTest::addColumn<QString>("server"); // %1: the stand-in's "127.0.0.1,PORT"
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("hint"); // "" when the check passes
        // clang-format off
        QTest::newRow("quoted password") << "%1" << "sa" << "\"" + kPassword + "\"" << "";
        QTest::newRow("quoted server") << "\"%1\"" << "sa" << kPassword << "";
        // The blank is written to config.ini and kept, so the password sent differs from the
        // accepted one by that blank. The refusal alone wouldn't show why, hence the hint.
        QTest::newRow("blank at the password's end") << "%1" << "sa" << kPassword + " " << "注意：密码末尾有空格";
        QTest::newRow("blank before the user") << "%1" << " sa" << kPassword << "注意：用户名开头有空格";
        QTest::newRow("a comment after the server") << "%1 ; SQL Server host" << "sa" << kPassword << "注意：服务器名中有“ ;”，config.ini 中分号后面的文字也是值的一部分";
        // clang-format on
    }
    void valuesAsWindowsReadsThem()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, hint);
        StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + kPassword};
        StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        TempFolder folder;
        // The inner arg() fills the row's own %1 first: "%1 ; SQL Server host" becomes the address
        // followed by that text. The three values then go in with a single arg() call, so a
        // percent sign within one of them would not be taken for a placeholder.
        folder.writeConfig(QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=%2\r\n"
                                          "UserPassword=%3\r\nDataBase=TovrelDemo\r\n")
                               .arg(server.arg(standIn.serverName()), user, password));
        TDM_Form dm(policyOf(Program::Player), folder.folder());
        QString error, detail;
        QCOMPARE(dm.OpenDatabases(&error, &detail), hint.isEmpty());
        // The hint may stand in either text, so both are searched together. The line break between
        // them keeps the end of error from passing as the sentence before a hint that opens
        // detail.
        const QString said = error + QLatin1Char('\n') + detail;
        if (!hint.isEmpty()) {
            // A sentence of its own, after the reason.
            const qsizetype at = said.indexOf(hint);
            // indexOf gives -1 when the hint is absent, and 0 would leave no character before it,
            // so at > 0 is needed before at - 1 is read. That character must be a full stop,
            // Chinese or ASCII.
            QVERIFY2(at > 0 && QStringLiteral("。.").contains(said.at(at - 1)), qPrintable(said));
        }
        QVERIFY(!said.contains(kPassword));
    }

    // FreeTDS restarts its time-out on every byte and reads whatever comes; the check keeps
    // to its 15 s by the clock, holds no flood in memory and says what happened.
    void hostileServerEndsTheCheckInTime_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("reason");
        // Two ways to end: an answer that is too large is given up because of its size, and one
        // that stays incomplete is given up by the clock.
        const QString tooLarge = QStringLiteral("服务器的应答超过了 TDS 允许的大小，没有读下去");
        const QString unfinished = QStringLiteral("服务器有应答，但登录在 15 秒内没有完成");
        // clang-format off
        QTest::newRow("flood") << "--mode flood" << tooLarge;
        QTest::newRow("oversized") << "--mode oversized" << tooLarge;
        QTest::newRow("trickle after PRELOGIN") << "--mode trickle" << unfinished;
        QTest::newRow("silent after TLS") << "--encrypt off --mode silent-after-tls" << unfinished;
        QTest::newRow("silent after TLS, all encrypted") << "--encrypt req --mode silent-after-tls" << unfinished;
        // clang-format on
    }
    void hostileServerEndsTheCheckInTime()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, reason);
        StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + kPassword};
        o.arguments = arguments.split(QLatin1Char(' '));
        StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        TempFolder folder;
        folder.writeConfig(config(standIn, kPassword, "TovrelDemo"));
        TDM_Form dm(policyOf(Program::Player), folder.folder());
        QString error, detail;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!dm.OpenDatabases(&error, &detail));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(error, kMasterFailed);
        QCOMPARE(detail, QStringLiteral("数据库服务器 %1：%2").arg(standIn.serverName(), reason));
        // The limit of 15 s plus half a second for closing down and for a busy machine. A time-out
        // that began again with each byte received would run past it in the trickle row.
        QVERIFY2(elapsed < 15500, qPrintable(QString::number(elapsed)));
        QVERIFY(!isOpen(TDM_Form::Master_Con));
        const qint64 peak = testsupport::peakResidentBytes();
        // The bound is 314,572,800 bytes. A peak doesn't fall again, so it includes what earlier
        // tests in this process used. Zero is rejected, so a missing reading can't pass as a small
        // one, and sanitizer builds are exempt because their bookkeeping takes memory of its own.
        QVERIFY2(testsupport::kSanitized || (peak > 0 && peak < 300 * 1024 * 1024),
                 qPrintable(QString::number(peak)));
    }

    // The player's start against the same servers: its one box, status 1, within 15 s.
    void hostileServerEndsThePlayersStart_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("flood") << "flood";
        QTest::newRow("trickle") << "trickle";
    }
    void hostileServerEndsThePlayersStart()
    {
        QFETCH(QString, mode);
        StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + kPassword};
        o.mode = mode;
        StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        TempFolder folder;
        folder.writeConfig(config(standIn, kPassword, "TovrelDemo"));
        MessageBoxRecorder recorder;
        bool ran = false;
        QElapsedTimer clock;
        clock.start();
        // The timing takes in the whole start: building the data module, the check and the box.
        // The callback would return 0, so a status of 1 can come only from the failed check.
        const int status =
            gui::runWithDatabaseCheck(policyOf(Program::Player), folder.folder(), [&](TDM_Form &) {
                ran = true;
                return 0;
            });
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(status, 1);
        QVERIFY(!ran);
        QCOMPARE(recorder.seen.size(), 1);
        QCOMPARE(recorder.seen.at(0).text, kMasterFailed);
        QVERIFY2(elapsed < 15500, qPrintable(QString::number(elapsed)));
    }

    void startUpRunsApplicationOnlyAfterTheCheck_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ran");
        // 7 is neither the 0 of a normal end nor the 1 of a failed check, so getting it back shows
        // that the application's own status is passed on.
        QTest::newRow("check passes") << kPassword << 7 << true;
        QTest::newRow("check fails") << "bad" << 1 << false;
    }
    void startUpRunsApplicationOnlyAfterTheCheck()
    {
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(bool, ran);
        StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + kPassword};
        StandIn standIn(o);
        TempFolder folder;
        folder.writeConfig(config(standIn, password, "TovrelDemo"));
        MessageBoxRecorder recorder;
        bool called = false;
        const int result = gui::runWithDatabaseCheck(
            policyOf(Program::Player), folder.folder(), [&](TDM_Form &dm) {
                called = true;
                // Returns 7 only if the data module handed over already holds the settings from
                // config.ini; otherwise the 0 fails the comparison below.
                return dm.settings().UserName == "sa" ? 7 : 0;
            });
        QCOMPARE(result, status);
        QCOMPARE(called, ran);
        // The data module is gone once the start-up ends.
        QVERIFY(!QSqlDatabase::contains(TDM_Form::Master_Con));
    }
};

// QTEST_MAIN creates the application object before the tests run; qApp in initTestCase and the
// message boxes depend on it. The moc file is included below because the Q_OBJECT class is
// declared in this source file, not in a header.
QTEST_MAIN(TestStartUpCheck)
#include "tst_startupcheck.moc"
