// SPDX-License-Identifier: Apache-2.0
#include "setup/MainForm.h"

#include "MessageBoxRecorder.h"
#include "SetupTestUtil.h"

#include "gui/StartUp.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>

// The 测试 button against the TDS login stand-in over loopback, through FreeTDS.
class TestConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before a dialog is built, so that settings saved by mistake would appear in m_store,
        // where test() looks for them.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_store.folder()));
        gui::installChineseTranslation(*qApp);
        QVERIFY(m_standIn.isRunning());
    }

    void test_data()
    {
        QTest::addColumn<QString>("server"); // "*" stands for the stand-in
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("dataBase");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("message"); // a failure: what the box says why
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("encrypt"); // config.ini's Encrypt=yes
        const QString ok = QStringLiteral("连接成功!");
        const int none = QMessageBox::NoIcon;
        const int error = QMessageBox::Critical;
        // The blanks and the tab around the entries must be gone by the time of the login.
        // NoSuchDb does no harm here: with the box unticked the login asks for Master, so it
        // succeeds.
        QTest::newRow("master, entries trimmed")
            << " * "
            << " sa\t"
            << "secret "
            << "NoSuchDb" << false << ok << none << "login user=sa database=Master result=ok"
            << false;
        QTest::newRow("wrong password")
            << "*"
            << "sa"
            << "wrong"
            << "CarInsuranceAdjustment" << false << "Login failed for user 'sa'." << error
            << "login user=sa database=Master result=18456" << false;
        // Same entries as a plain successful login, but the tick makes the login ask for the
        // application database instead of Master.
        QTest::newRow("ticked: the application database")
            << "*"
            << "sa"
            << "secret"
            << "CarInsuranceAdjustment" << true << ok << none
            << "login user=sa database=CarInsuranceAdjustment result=ok" << false;
        QTest::newRow("ticked: missing database")
            << "*"
            << "sa"
            << "secret"
            << "NoSuchDb" << true
            << "Cannot open database \"NoSuchDb\" requested by the login. The login failed."
            << error << "login user=sa database=NoSuchDb result=4060" << false;
        // FreeTDS takes an empty login name for a Kerberos login, which fails before any
        // login reaches the server.
        QTest::newRow("empty user tried")
            << "*"
            << ""
            << "secret"
            << "x" << false << "Adaptive Server connection failed" << error << "" << false;
        // The blanks show that the entry is trimmed before it is compared with the dot. The empty
        // log line shows that the refusal comes before a login is sent.
        QTest::newRow("dot refused")
            << " . "
            << "sa"
            << "secret"
            << "x" << false
            << "请输入数据库服务器名\n“.”是本机默认实例的简写，这里要填服务器的名称或地址，例如 "
               "127.0.0.1。"
            << none << "" << false;
        // The user and password would be accepted, so the failure comes from the Encrypt setting.
        // No login line may appear, as the password must not have left in the clear.
        QTest::newRow("Encrypt=yes, a server that offers none")
            << "*"
            << "sa"
            << "secret"
            << "x" << false
            << "服务器不提供加密；config.ini 中有 Encrypt=yes，所以没有把密码明文发出去" << error
            << "" << true;
        // Our words and the system's each end their sentence, and the system's are the same
        // words as --check prints, whatever translation the dialog has.
        QTest::newRow("a port where nothing listens")
            << "refused"
            << "sa"
            << "secret"
            << "x" << false
            << "：连接被拒绝，这个端口上没有 SQL Server 在监听。驱动程序的原话：Connection "
               "refused。请检查系统配置。"
            << error << "" << false;
        QTest::newRow("wrong password: where and why")
            << "*"
            << "sa"
            << "wrong"
            << "x" << false << "：登录被拒绝（18456），请检查用户名和密码。驱动程序的原话："
            << error << "login user=sa database=Master result=18456" << false;
    }
    void test()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, dataBase);
        QFETCH(bool, ticked);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, logLine);
        QFETCH(bool, encrypt);
        testsupport::TempFolder folder;
        // Encrypt has to follow directly in the same text, so that it falls into the [Server]
        // section with DataBase. The file is written before the dialog is built on the folder.
        folder.writeConfig(QStringLiteral("[Server]\r\nDataBase=%1\r\n").arg(dataBase) +
                           (encrypt ? QStringLiteral("Encrypt=yes\r\n") : QString()));
        const QByteArray config = folder.readFile(QStringLiteral("config.ini"));
        const qsizetype logged = m_standIn.logLines().size();
        auto dialog = setuptest::showDialog(folder);
        // Only the star is replaced, so " * " keeps its blanks around the real server name and the
        // trimming is still put to the test.
        server.replace(QLatin1Char('*'), m_standIn.serverName());
        if (server == QLatin1String("refused"))
            server = testsupport::refusedServerName();
        setuptest::control<QLineEdit>(dialog.get(), "EdtServerName")->setText(server);
        setuptest::control<QLineEdit>(dialog.get(), "EdtUserName")->setText(user);
        setuptest::control<QLineEdit>(dialog.get(), "EdtUserPassword")->setText(password);
        setuptest::control<QCheckBox>(dialog.get(), "CheckBox1")->setChecked(ticked);

        // Has to exist before the click: the test runs inside click(), and its box has come and
        // gone when click() returns, which is why the boxes can be counted straight away.
        testsupport::MessageBoxRecorder boxes;
        setuptest::control<QPushButton>(dialog.get(), "BtnTest")->click();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].title, QStringLiteral("提示"));
        const QString text = boxes.seen[0].text;
        // A failure has a fixed beginning and end with the cause between them, so the three parts
        // are checked separately; the text must not repeat the password that was entered.
        if (icon == QMessageBox::Critical) {
            QVERIFY2(text.startsWith(QStringLiteral("不能连接商务数据库,")) &&
                         text.endsWith(QStringLiteral("请检查系统配置。")) &&
                         text.contains(message),
                     qPrintable(text));
            QVERIFY(!text.contains(password));
        } else {
            QCOMPARE(text, message);
        }
        QCOMPARE(int(boxes.seen[0].icon), icon);
        QCOMPARE(boxes.seen[0].buttons.size(), 1);

        const QStringList lines = m_standIn.logLines().mid(logged);
        // The log may hold other kinds of lines, so only those beginning with "login " are
        // compared. The comparison takes the whole list, so a second login attempt fails the row
        // as well.
        const QStringList logins = lines.filter(QRegularExpression(QStringLiteral("^login ")));
        QCOMPARE(logins, logLine.isEmpty() ? QStringList() : QStringList{logLine});
        // Nothing is saved, the dialog stays, and no connection is left open.
        QVERIFY(dialog->isVisible());
        // config was read before the dialog was shown, so this covers the time from opening the
        // dialog to the end of the test.
        QCOMPARE(folder.readFile(QStringLiteral("config.ini")), config);
        QVERIFY(!QFile::exists(m_store.filePath(QStringLiteral("morvat/registry.ini"))));
        // The false keeps database() from opening the connection it looks up; with the default of
        // true, asking would itself open what is meant to be closed.
        for (const QString &name : QSqlDatabase::connectionNames())
            QVERIFY(!QSqlDatabase::database(name, false).isOpen());
    }

    // Within its 5 s by the clock whatever the server sends, with the dialog answering
    // meanwhile: what is typed during the test stays.
    void hostileServerAnsweredInTime_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("reason");
        // The two reasons split the rows: flood and oversized are broken off for the size of the
        // answer, trickle and silent after TLS run into the time limit.
        const QString tooLarge = QStringLiteral("服务器的应答超过了 TDS 允许的大小，没有读下去");
        const QString unfinished = QStringLiteral("服务器有应答，但登录在 5 秒内没有完成");
        QTest::newRow("flood") << "--mode flood" << tooLarge;
        QTest::newRow("oversized") << "--mode oversized" << tooLarge;
        QTest::newRow("trickle") << "--mode trickle" << unfinished;
        QTest::newRow("silent after TLS") << "--encrypt req --mode silent-after-tls" << unfinished;
    }
    void hostileServerAnsweredInTime()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, reason);
        testsupport::StandIn::Options o;
        // Split at single blanks, so "--mode flood" becomes two arguments and the TLS row four. An
        // argument containing a blank could not be given this way.
        o.arguments = arguments.split(QLatin1Char(' '));
        testsupport::StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        testsupport::TempFolder folder;
        folder.writeConfig(QStringLiteral("[Server]\r\nDataBase=x\r\n"));
        auto dialog = setuptest::showDialog(folder);
        setuptest::control<QLineEdit>(dialog.get(), "EdtServerName")->setText(standIn.serverName());
        setuptest::control<QLineEdit>(dialog.get(), "EdtUserName")->setText("sa");
        setuptest::control<QLineEdit>(dialog.get(), "EdtUserPassword")->setText("secret");
        auto *test = setuptest::control<QPushButton>(dialog.get(), "BtnTest");
        auto *database = setuptest::control<QLineEdit>(dialog.get(), "Lp_Edit");
        // Starts as true so that the check fails if the timer does not fire during the click, and
        // not just if the button was left enabled.
        bool enabledMeanwhile = true;
        // Queued before the click, this runs as soon as the event loop turns. The calls up to
        // click() need no event loop, so it fires while the connection test is waiting, and there
        // it stands in for a user typing.
        QTimer::singleShot(0, dialog.get(), [&] {
            enabledMeanwhile = test->isEnabled();
            database->setText(QStringLiteral("typed meanwhile"));
        });

        testsupport::MessageBoxRecorder boxes;
        QElapsedTimer clock;
        clock.start();
        test->click();
        const qint64 elapsed = clock.elapsed();
        // The limit is 5 s; the extra 500 ms allow for building and answering the box on a busy
        // machine.
        QVERIFY2(elapsed < 5500, qPrintable(QString::number(elapsed)));
        // Disabled during the test, so that a second click cannot start another one from the same
        // event loop, and usable again afterwards.
        QVERIFY(!enabledMeanwhile);
        QVERIFY(test->isEnabled());
        QCOMPARE(database->text(), QStringLiteral("typed meanwhile"));
        QCOMPARE(boxes.seen.size(), 1);
        // Compared in full, unlike the failures in test(): the server name and the reason are both
        // known here.
        QCOMPARE(boxes.seen[0].text,
                 QStringLiteral("不能连接商务数据库,数据库服务器 %1：%2。请检查系统配置。")
                     .arg(standIn.serverName(), reason));
        const qint64 peak = testsupport::peakResidentBytes();
        // The dialog runs in the test's own process, so an answer piled up in memory would show
        // here. The ceiling is 314,572,800 bytes, a reading of 0 counts as a failure, and builds
        // with kSanitized set skip the limit.
        QVERIFY2(testsupport::kSanitized || (peak > 0 && peak < 300 * 1024 * 1024),
                 qPrintable(QString::number(peak)));
    }

private:
    testsupport::TempFolder m_store;
    testsupport::StandIn m_standIn;
};

QTEST_MAIN(TestConnectionTest)
#include "tst_connectiontest.moc"
