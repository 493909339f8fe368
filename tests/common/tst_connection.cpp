// SPDX-License-Identifier: Apache-2.0
#include "common/Connection.h"
#include "common/ServerSettings.h"

#include "TestSupport.h"

#include <QSqlDatabase>
#include <QTest>

using common::ConnectionFailure;
using common::ConnectionOptions;
using common::ConnectionTarget;

// Lets the enum be a column type in failureKinds_data() and be fetched again with QFETCH.
Q_DECLARE_METATYPE(common::ConnectionFailure)

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    // This form keeps the server name as written: "." stays "." here, while the driver string
    // turns it into 127.0.0.1.
    void textForm_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("filled") << "pw"
                                << "sa"
                                << "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=False;"
                                   "User ID=sa;Initial Catalog=master;Data Source=.";
        // Empty values keep their keys, so the string has the same shape whatever the settings
        // hold.
        QTest::newRow("empty password and user")
            << ""
            << ""
            << "Provider=SQLOLEDB.1;Password=;Persist Security Info=False;"
               "User ID=;Initial Catalog=master;Data Source=.";
    }
    void textForm()
    {
        QFETCH(QString, password);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        common::ServerSettings s;
        s.ServerName = QStringLiteral(".");
        s.UserName = user;
        s.UserPassword = password;
        QCOMPARE(common::BuildConnectionString(s, QStringLiteral("master")), expected);
    }

    void driverString_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // Comes after the server part in every row. {db} and {sa} are the fixed catalog and user
        // of driverString(), and %1 takes the password, so "p" gives PWD={p}.
        const QString tail = QStringLiteral(";Database={db};UID={sa};PWD={%1};TDS_Version=7.4;"
                                            "ClientCharset=UTF-8");
        const QString local = QStringLiteral("Driver=FreeTDS;Server={127.0.0.1};Port={1433}");
        QTest::newRow("dot") << "."
                             << "p" << local + tail.arg("p");
        // Written in capitals to show that the name is recognised in any case.
        QTest::newRow("(local)") << "(LOCAL)"
                                 << "p" << local + tail.arg("p");
        QTest::newRow("bare host: the default port")
            << "db.school"
            << "p"
            << "Driver=FreeTDS;Server={db.school};Port={1433}" + tail.arg("p");
        QTest::newRow("host,port")
            << "db.school,1455"
            << "p"
            << "Driver=FreeTDS;Server={db.school};Port={1455}" + tail.arg("p");
        // Blanks around host and port are dropped and the port is read as a decimal number: " db ,
        // 01455 " becomes db and 1455.
        QTest::newRow("blanks and leading zero")
            << " db , 01455 "
            << "p"
            << "Driver=FreeTDS;Server={db};Port={1455}" + tail.arg("p");
        // The highest port allowed; 65536, one more, is among the refused values below.
        QTest::newRow("port 65535") << "db,65535"
                                    << "p"
                                    << "Driver=FreeTDS;Server={db};Port={65535}" + tail.arg("p");
        QTest::newRow("dot,port") << ".,1455"
                                  << "p"
                                  << "Driver=FreeTDS;Server={127.0.0.1};Port={1455}" +
                                         tail.arg("p");
        // A port already says where to connect, so the instance name is left out of Server.
        QTest::newRow("port wins over instance")
            << "db\\SQLEXPRESS,1455"
            << "p"
            << "Driver=FreeTDS;Server={db};Port={1455}" + tail.arg("p");
        // With an instance and no port there is no Port key at all: the default 1433 is only for a
        // server without an instance.
        QTest::newRow("host\\instance") << "db\\SQLEXPRESS"
                                        << "p"
                                        << "Driver=FreeTDS;Server={db\\SQLEXPRESS}" + tail.arg("p");
        QTest::newRow(".\\instance")
            << ".\\SQLEXPRESS"
            << "p"
            << "Driver=FreeTDS;Server={127.0.0.1\\SQLEXPRESS}" + tail.arg("p");
        // Inside braces a semicolon, an equals sign and even a closing brace pass unchanged, and
        // nothing is doubled. Only a closing brace followed by a semicolon would end the value,
        // and that case is refused further down.
        QTest::newRow("specials braced")
            << "h"
            << "a;b=c{d}e"
            << "Driver=FreeTDS;Server={h};Port={1433}" + tail.arg("a;b=c{d}e");
    }
    void driverString()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        const ConnectionTarget t{server, QStringLiteral("sa"), password, QStringLiteral("db")};
        QString connectionString;
        QVERIFY(common::freeTdsConnectionString(t, ConnectionOptions{}, &connectionString));
        QCOMPARE(connectionString, expected);
    }

    // FreeTDS takes a port modulo 65536 and reads letters as 0, so these never reach it.
    void badPortRefusedNamingTheSetting_data()
    {
        QTest::addColumn<QString>("server");
        // Covers both sides of the range, no digits, signs, a blank inside, a second comma and a
        // number too large for 64 bits. Taken modulo 65536, "h,99999" would quietly go to port
        // 34463.
        for (const char *server :
             {"h,0", "h,99999", "h,65536", "h,abc", "h,", "h, ", "h,-1", "h,+1433", "h,14 33",
              "h,1433,1", "h\\inst,0", "h,99999999999999999999"})
            QTest::newRow(server) << QString::fromLatin1(server);
    }
    void badPortRefusedNamingTheSetting()
    {
        QFETCH(QString, server);
        const ConnectionTarget t{server, "sa", "pw", "db"};
        QString connectionString, reason;
        QVERIFY(
            !common::freeTdsConnectionString(t, ConnectionOptions{}, &connectionString, &reason));
        // A refusal must leave no partly built string behind that a caller could go on to use.
        QCOMPARE(connectionString, QString());
        // The reason quotes the setting as the user typed it, blanks included, so that it can be
        // found in the configuration.
        QCOMPARE(reason,
                 QStringLiteral("ServerName“%1”的端口必须是 1 到 65535 之间的数字").arg(server));
    }

    void unpassableValueRefusedWithoutShowingIt_data()
    {
        QTest::addColumn<QString>("password");
        // In braces this would read PWD={ab};Server=evil}: the value would end after "ab" and the
        // rest would become a key of its own.
        QTest::newRow("};") << "ab};Server=evil";
        // The capitals show that the ending is recognised in any case.
        QTest::newRow(".dsn") << "my.DSN";
    }
    void unpassableValueRefusedWithoutShowingIt()
    {
        QFETCH(QString, password);
        const ConnectionTarget t{"h", "sa", password, "db"};
        QString connectionString, reason;
        QVERIFY(
            !common::freeTdsConnectionString(t, ConnectionOptions{}, &connectionString, &reason));
        QVERIFY(connectionString.isEmpty());
        // The message names the key at fault, PWD, because it may not show the value.
        QVERIFY(reason.contains(QLatin1String("PWD")));
        QVERIFY(!reason.contains(password));
    }

    // Passwords log in unchanged through FreeTDS, whatever they hold.
    void loginWithSpecialPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("serverForm");
        // Without braces this password would end at the semicolon and the rest would set another
        // user.
        QTest::newRow("semicolon") << "p;UID=x"
                                   << "127.0.0.1,%1";
        QTest::newRow("equals and braces") << "p;w}=x"
                                           << "127.0.0.1,%1";
        // A password with braces of its own must arrive with them, not be taken for a value that
        // is already quoted.
        QTest::newRow("leading brace") << "{abc}"
                                       << "127.0.0.1,%1";
        // The blanks at both ends belong to the password, so trimming it anywhere on the way would
        // fail the login.
        QTest::newRow("chinese and blanks") << QStringLiteral(" 密码 1 ") << "127.0.0.1,%1";
        QTest::newRow("empty") << ""
                               << "127.0.0.1,%1";
        QTest::newRow("dot server") << "pw"
                                    << ".,%1";
        QTest::newRow("(local) server") << "pw"
                                        << "(local),%1";
    }
    void loginWithSpecialPasswords()
    {
        QFETCH(QString, password);
        QFETCH(QString, serverForm);
        testsupport::StandIn::Options o;
        o.logins = QStringList{QStringLiteral("sa:") + password};
        testsupport::StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        const ConnectionTarget t{serverForm.arg(standIn.port()), "sa", password, "TovrelDemo"};
        QString error;
        QVERIFY2(common::openConnection("c", t, ConnectionOptions{}, nullptr, &error),
                 qPrintable(error));
        // The false keeps database() from opening the connection itself, which would hide that
        // openConnection() had left it closed.
        QVERIFY(QSqlDatabase::database("c", false).isOpen());
        // The handle from the line above is a temporary and already gone; QSqlDatabase warns when
        // a connection is removed while a handle to it remains.
        QSqlDatabase::removeDatabase("c");
        QVERIFY(standIn.logLines().contains("login user=sa database=TovrelDemo result=ok"));

        // One added character makes the password wrong even in the empty row, where it becomes
        // "x".
        const ConnectionTarget wrong{t.server, "sa", password + "x", "TovrelDemo"};
        QVERIFY(!common::openConnection("c", wrong, ConnectionOptions{}, nullptr, &error));
        QSqlDatabase::removeDatabase("c");
        QVERIFY2(error.contains(QLatin1String("Login failed for user 'sa'")), qPrintable(error));
        // Every string contains the empty one, so the row with an empty password has to be left
        // out of this check.
        QVERIFY(password.isEmpty() || !error.contains(password));
    }

    // Each way a connection fails is told apart, with the server and port it tried.
    void failureKinds_data()
    {
        QTest::addColumn<QString>("arguments"); // the stand-in's; "refused": no stand-in there
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<bool>("requireEncryption");
        QTest::addColumn<ConnectionFailure>("failure");
        QTest::addColumn<QString>("reason");
        using F = ConnectionFailure;
        // clang-format off
        QTest::newRow("wrong password") << "" << "wrong" << "master" << false << F::LoginRefused << "登录被拒绝（18456）";
        QTest::newRow("missing database") << "" << "secret" << "Nope" << false << F::DatabaseMissing << "没有数据库“Nope”（4060）";
        QTest::newRow("nothing listens") << "refused" << "secret" << "master" << false << F::ConnectionRefused << "连接被拒绝";
        // The 2 seconds in the text are the loginTimeoutSeconds set in failureKinds(); change them
        // together.
        QTest::newRow("never answers") << "--mode hang" << "secret" << "master" << false << F::NoAnswer << "2 秒内没有应答";
        QTest::newRow("TLS refused") << "--encrypt off --mode tls-refused" << "secret" << "master" << false << F::TlsFailed << "TLS 握手失败";
        // The same server as in the first two rows and the right password: only requireEncryption
        // makes this connection fail.
        QTest::newRow("no encryption offered") << "" << "secret" << "master" << true << F::NotEncrypted << "服务器不提供加密";
        QTest::newRow("closes after PRELOGIN") << "--mode close-after-prelogin" << "secret" << "master" << false << F::Other << "登录没有完成";
        QTest::newRow("garbage") << "--mode garbage" << "secret" << "master" << false << F::Other << "登录没有完成";
        // clang-format on
    }
    void failureKinds()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, password);
        QFETCH(QString, catalog);
        QFETCH(bool, requireEncryption);
        QFETCH(ConnectionFailure, failure);
        QFETCH(QString, reason);
        testsupport::StandIn::Options o;
        if (arguments != QLatin1String("refused"))
            o.arguments = arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Started even for the "refused" row, which connects elsewhere; its log then has to stay
        // without a login.
        testsupport::StandIn standIn(o);
        QVERIFY(standIn.isRunning());
        QString server = standIn.serverName();
        if (arguments == QLatin1String("refused")) {
            server = testsupport::refusedServerName();
            QVERIFY(!server.isEmpty());
        }
        ConnectionOptions options;
        options.loginTimeoutSeconds = 2;
        options.requireEncryption = requireEncryption;
        QString error;
        common::ConnectionResult result;
        const bool opened = common::openConnection("c", {server, "sa", password, catalog}, options,
                                                   &result, &error);
        // Removed before the checks, because a failing QVERIFY returns at once and would leave "c"
        // registered for the next row.
        QSqlDatabase::removeDatabase("c");
        QVERIFY(!opened);
        QCOMPARE(result.failure, failure);
        QCOMPARE(result.endpoint, server);
        // Only the beginning is fixed, so that further detail may follow the reason.
        QVERIFY2(error.startsWith(QStringLiteral("数据库服务器 %1：%2").arg(server, reason)),
                 qPrintable(error));
        QVERIFY(!error.contains(password));
        // The password goes nowhere it was not asked to.
        if (failure == ConnectionFailure::ConnectionRefused ||
            failure == ConnectionFailure::NotEncrypted || failure == ConnectionFailure::TlsFailed)
            QCOMPARE(standIn.logLines().filter(QStringLiteral("login")), QStringList());
    }
};

// Qt's SQL drivers need an application object, and QCoreApplication is enough for them.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
