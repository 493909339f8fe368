// SPDX-License-Identifier: Apache-2.0
#include "common/DM.h"
#include "gui/StartUp.h"
#include "setup/ConnectionTest.h"

#include "MessageBoxRecorder.h"
#include "ReaderPolicies.h"
#include "TestSupport.h"

#include <QApplication>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>
#include <QUdpSocket>

using common::TDM_Form;
using testsupport::MessageBoxRecorder;
using testsupport::policyOf;
using testsupport::Program;
using testsupport::StandIn;

// Server names as the player, the shell and Brennock's 测试 read them, against stand-ins on
// SQL Server's own ports. Runs in a private network namespace (cmake/in-netns.sh).
namespace {
// The three ways of connecting. Player and Shell go through TDM_Form, each with its own policy,
// and report failures in message boxes. Brennock goes through setup::ConnectionTest and gets the
// error back as text. connectAs() and expectedLogins() branch on this, and the result checks
// follow the same split.
enum class Caller { Player, Shell, Brennock };

// The semicolon separates fields in a connection string, so a password passed on without quoting
// would be cut short and the logins would fail.
const QString kPassword = QStringLiteral("s3cr;et");
// The first line of the box that the player and the shell show. A refused port adds a second line
// to it, while a wrong password shows it alone.
const QString kMasterFailed = QStringLiteral("不能连接系统数据库,请检查系统配置!");
// The named instance listens where a port of 99999 taken modulo 65536 would land.
constexpr int kNamedPort = 99999 - 65536;

// The message quotes the whole server setting as it was entered, address and instance included,
// not just the port.
QString portRefusal(const QString &server)
{
    return QStringLiteral("ServerName“%1”的端口必须是 1 到 65535 之间的数字").arg(server);
}

// Only one of the two reports is filled for a given caller: boxes for the player and the shell,
// providerError for Brennock. The other stays empty.
struct Outcome
{
    bool opened = false;
    QList<MessageBoxRecorder::Seen> boxes;
    QString providerError;
};

// Makes one complete connection attempt and hands back what the user would have seen. The player
// and the shell get a fresh folder with its own config.ini, while Brennock is given the values
// directly and reads no file.
Outcome connectAs(Caller caller, const QString &server)
{
    Outcome outcome;
    if (caller == Caller::Brennock) {
        const QString name = QStringLiteral("brennock_test");
        outcome.opened = setup::ConnectionTest::run(
            name, {server, QStringLiteral("sa"), kPassword, QStringLiteral("Master")}, false,
            &outcome.providerError);
        // Released whether or not the connection opened, so the next row can use the same
        // connection name again.
        setup::ConnectionTest::release(name);
        return outcome;
    }
    testsupport::TempFolder folder;
    folder.writeConfig(testsupport::serverConfig(server, kPassword));
    // Created before dm and read after dm is gone, so a box shown while the connections open or
    // close is recorded as well.
    MessageBoxRecorder recorder;
    {
        TDM_Form dm(policyOf(caller == Caller::Player ? Program::Player : Program::Shell),
                    folder.folder());
        outcome.opened = gui::checkDatabases(dm);
    }
    outcome.boxes = recorder.seen;
    return outcome;
}

// Brennock logs in once, to Master spelled as connectAs() passes it. The player and the shell log
// in twice, first to master and then to TovrelDemo, and the order matters because the lists are
// compared whole.
QStringList expectedLogins(Caller caller)
{
    if (caller == Caller::Brennock)
        return {QStringLiteral("login user=sa database=Master result=ok")};
    return {QStringLiteral("login user=sa database=master result=ok"),
            QStringLiteral("login user=sa database=TovrelDemo result=ok")};
}

// The table functions loop over this list, so each server name or server kind is tried by all
// three callers. The text only prefixes the row names.
const QList<QPair<Caller, const char *>> kCallers{
    {Caller::Player, "player"}, {Caller::Shell, "shell"}, {Caller::Brennock, "brennock"}};
} // namespace

// Lets QTest store a Caller in a data column. The macro has to stand at global scope, after the
// enum is defined, which is why it follows the unnamed namespace.
Q_DECLARE_METATYPE(Caller)

class TestServerName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gui::installChineseTranslation(*qApp);
        StandIn::Options defaultInstance;
        defaultInstance.logins = QStringList{QStringLiteral("sa:") + kPassword};
        defaultInstance.port = 1433;
        m_default = std::make_unique<StandIn>(defaultInstance);
        // Copied after the login list is set, so both instances accept the same account and only
        // the log tells which one was reached.
        StandIn::Options named = defaultInstance;
        named.port = kNamedPort;
        named.browserPort = 1434;
        named.instance = QStringLiteral("INST");
        m_named = std::make_unique<StandIn>(named);
        QVERIFY2(m_default->isRunning() && m_named->isRunning(),
                 "ports 1433 and 1434 must be free: run this through cmake/in-netns.sh");
    }

    void reachesTheServerItNames_data()
    {
        QTest::addColumn<Caller>("caller");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("named");      // reaches the named instance, not the default
        QTest::addColumn<QString>("browser"); // the Browser request it makes, if any

        const QString namedPort = QString::number(kNamedPort);
        // Eleven server names for each of three callers make 33 rows.
        for (const auto &[caller, prefix] : kCallers) {
            // The init captures are needed because a lambda could not capture structured bindings
            // before C++20. Returning the row lets each call below stream its other three columns.
            auto row = [caller = caller, prefix = prefix](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", prefix, name) << caller;
            };
            row("bare address, port 1433") << "127.0.0.1" << false << "";
            row("dot") << "." << false << "";
            row("(local)") << "(local)" << false << "";
            row("localhost") << "localhost" << false << "";
            // An explicit port leads straight to the named instance, so no Browser request may
            // appear even though that server has a Browser.
            row("host,port") << "127.0.0.1," + namedPort << true << "";
            row("host , port blanks") << "127.0.0.1 , " + namedPort << true << "";
            row("host\\instance") << "127.0.0.1\\INST" << true << "INST";
            row("dot\\instance") << ".\\INST" << true << "INST";
            // The Browser's log repeats the name as the client sent it, so lower case is expected
            // here, although the instance is called INST.
            row("(local)\\instance, other case") << "(LOCAL)\\inst" << true << "inst";
            row("localhost\\instance") << "localhost\\INST" << true << "INST";
            // NOPE exists nowhere, so this row passes only if the port alone decides and the
            // Browser is not asked.
            row("port wins over instance") << "127.0.0.1\\NOPE,1433" << false << "";
        }
    }
    void reachesTheServerItNames()
    {
        QFETCH(Caller, caller);
        QFETCH(QString, server);
        QFETCH(bool, named);
        QFETCH(QString, browser);
        const qsizetype defaultSeen = m_default->logLines().size();
        const qsizetype namedSeen = m_named->logLines().size();

        const Outcome outcome = connectAs(caller, server);
        QVERIFY2(outcome.opened, qPrintable(outcome.providerError));
        QCOMPARE(outcome.boxes.size(), 0);

        const QStringList defaultLines = m_default->logLines().mid(defaultSeen);
        const QStringList namedLines = m_named->logLines().mid(namedSeen);
        const QStringList &reached = named ? namedLines : defaultLines;
        // The blank after "login" matters: it leaves out the "login7" lines, which describe the
        // transport rather than the account.
        QCOMPARE(reached.filter(QRegularExpression(QStringLiteral("^login "))),
                 expectedLogins(caller));
        // The other server must have logged nothing at all. For rows that reach the default
        // instance this also rules out a Browser request, since the Browser belongs to m_named.
        QCOMPARE((named ? defaultLines : namedLines), QStringList());
        const QStringList browserLines = namedLines.filter(QStringLiteral("browser "));
        if (browser.isEmpty())
            QCOMPARE(browserLines, QStringList());
        else
            QVERIFY2(!browserLines.isEmpty() &&
                         browserLines.constFirst() ==
                             QStringLiteral("browser instance=%1 result=answered").arg(browser),
                     qPrintable(browserLines.join(QLatin1Char('\n'))));
    }

    // A port FreeTDS would misread (it takes it modulo 65536, or as 0) is refused with the
    // setting named, before anything is sent: 99999 and 66969 would reach the stand-ins.
    void refusesBadPortsBeforeConnecting_data()
    {
        QTest::addColumn<Caller>("caller");
        QTest::addColumn<QString>("server");
        for (const auto &[caller, prefix] : kCallers) {
            for (const char *server : {"127.0.0.1,0", "127.0.0.1,99999", "127.0.0.1,66969",
                                       "127.0.0.1,abc", "127.0.0.1,", "127.0.0.1,-1433",
                                       "127.0.0.1,+1433", ".,1433x", "127.0.0.1\\INST,0"})
                QTest::addRow("%s: %s", prefix, server) << caller << QString::fromLatin1(server);
        }
    }
    void refusesBadPortsBeforeConnecting()
    {
        QFETCH(Caller, caller);
        QFETCH(QString, server);
        const qsizetype defaultSeen = m_default->logLines().size();
        const qsizetype namedSeen = m_named->logLines().size();

        const Outcome outcome = connectAs(caller, server);
        QVERIFY(!outcome.opened);
        if (caller == Caller::Brennock) {
            QCOMPARE(outcome.providerError, portRefusal(server));
        } else {
            // Exactly one box: the failed master connection stops the attempt, and no second box
            // follows for the other database.
            QCOMPARE(outcome.boxes.size(), 1);
            QCOMPARE(outcome.boxes.constFirst().text,
                     kMasterFailed + QLatin1Char('\n') + portRefusal(server));
            QVERIFY(!outcome.boxes.constFirst().text.contains(kPassword));
        }
        // Both logs must be unchanged. For the name with INST and port 0 this includes the
        // Browser, which must not have been asked either.
        QCOMPARE(m_default->logLines().mid(defaultSeen), QStringList());
        QCOMPARE(m_named->logLines().mid(namedSeen), QStringList());
    }

    // An instance the Browser does not list is reported as such at once, and a host without a
    // Browser as soon as it says so; no TCP connection is tried.
    void unknownInstanceNamedWithoutConnecting_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("browserLines");
        // The Browser gives no reply for an unknown name, which by itself looks like no Browser at
        // all. The listing request that follows tells the two apart, so both log lines are
        // expected, in this order.
        QTest::newRow("instance the Browser does not list")
            << ".\\NOPE"
            << QStringLiteral("数据库服务器“127.0.0.1”上的 SQL Server Browser 说没有实例“NOPE”")
            << QStringList{"browser instance=NOPE result=unknown",
                           "browser instance=* result=listed"};
        // All of 127/8 is loopback, and the Browser listens on 127.0.0.1 only.
        QTest::newRow("host without a Browser")
            << "127.0.0.2\\INST"
            << QStringLiteral("数据库服务器“127.0.0.2”上没有运行 SQL Server Browser（UDP 1434），"
                              "无法找到实例“INST”的端口")
            << QStringList();
    }
    void unknownInstanceNamedWithoutConnecting()
    {
        QFETCH(QString, server);
        QFETCH(QString, message);
        QFETCH(QStringList, browserLines);
        const qsizetype defaultSeen = m_default->logLines().size();
        const qsizetype namedSeen = m_named->logLines().size();
        // Brennock is the caller whose outcome carries the bare provider message, so the text can
        // be compared without the boxes' wording around it.
        const Outcome outcome = connectAs(Caller::Brennock, server);
        QVERIFY(!outcome.opened);
        QCOMPARE(outcome.providerError, message);
        QCOMPARE(m_default->logLines().mid(defaultSeen), QStringList());
        QCOMPARE(m_named->logLines().mid(namedSeen), browserLines);
    }

    // Every kind of server a school runs, as each caller reaches it: a login, and a wrong
    // password refused as such (not after the time-out), SQL Server 2000 included.
    void reachesEveryKind_data()
    {
        QTest::addColumn<Caller>("caller");
        QTest::addColumn<testsupport::ServerKind>("kind");
        QTest::addColumn<bool>("rightPassword");
        for (const auto &[caller, prefix] : kCallers) {
            // Each kind gives two rows per caller, one with the right password and one with a
            // wrong one.
            for (const testsupport::ServerKind &kind : testsupport::serverKinds()) {
                QTest::addRow("%s: %s", prefix, kind.name) << caller << kind << true;
                QTest::addRow("%s: %s, wrong password", prefix, kind.name)
                    << caller << kind << false;
            }
        }
    }
    void reachesEveryKind()
    {
        QFETCH(Caller, caller);
        QFETCH(testsupport::ServerKind, kind);
        QFETCH(bool, rightPassword);
        StandIn::Options options;
        options.logins = QStringList{QStringLiteral("sa:") +
                                     (rightPassword ? kPassword : QStringLiteral("other"))};
        options.arguments = kind.arguments;
        StandIn standIn(options);
        QVERIFY(standIn.isRunning());

        const Outcome outcome = connectAs(caller, standIn.serverName());
        QCOMPARE(outcome.opened, rightPassword);
        if (caller == Caller::Brennock) {
            QCOMPARE(outcome.providerError.isEmpty(), rightPassword);
            QVERIFY2(rightPassword ||
                         outcome.providerError.contains(QStringLiteral("登录被拒绝（18456）")),
                     qPrintable(outcome.providerError));
        } else {
            // A wrong password shows one box holding the general message alone, without the second
            // line that a refused port adds.
            QCOMPARE(outcome.boxes.size(), rightPassword ? 0 : 1);
            if (!rightPassword)
                QCOMPARE(outcome.boxes.constFirst().text, kMasterFailed);
        }
        QStringList logins =
            standIn.logLines().filter(QRegularExpression(QStringLiteral("^login")));
        const QStringList expected = expectedLogins(caller);
        QStringList wanted;
        // A refused login ends the attempt, so only the first expected line applies and its result
        // becomes 18456. Each login is preceded by its login7 line: a player with the right
        // password gives four lines, with a wrong one two.
        for (qsizetype i = 0; i < (rightPassword ? expected.size() : 1); ++i) {
            QString line = expected.at(i);
            if (!rightPassword)
                line.replace(QLatin1String("result=ok"), QLatin1String("result=18456"));
            wanted << QStringLiteral("login7 tls=") + kind.loginTls << line;
        }
        QCOMPARE(logins, wanted);
    }

    // SQL Server Browser stays silent for an instance it does not have. The unknown name is
    // asked first from the same socket, so a wrong answer to it would arrive first.
    void browserAnswersOnlyItsInstance()
    {
        QUdpSocket socket;
        QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
        QSignalSpy answered(&socket, &QUdpSocket::readyRead);
        const QHostAddress browser = QHostAddress::LocalHost;
        // The length of 6 is given explicitly so that the closing zero byte is sent too: one
        // leading byte, four letters and the zero. The second request mixes upper and lower case,
        // yet must find INST.
        socket.writeDatagram(QByteArray("\x04NOPE\0", 6), browser, 1434);
        socket.writeDatagram(QByteArray("\x04iNsT\0", 6), browser, 1434);
        QVERIFY(answered.wait(5000));
        const QByteArray answer = socket.receiveDatagram().data();
        QCOMPARE(answer.left(1), QByteArray("\x05"));
        const QByteArray text = answer.mid(3);
        // Bytes 1 and 2 hold the length of the text, low byte first: 44 and 1 would mean 44 + 256
        // = 300. The text itself starts at byte 3.
        QCOMPARE(qsizetype(quint8(answer.at(1)) | quint8(answer.at(2)) << 8), text.size());
        QVERIFY2(text.startsWith("ServerName;") && text.contains(";InstanceName;INST;") &&
                     text.endsWith(";tcp;" + QByteArray::number(kNamedPort) + ";;"),
                 text.constData());
        // One answer has been taken, and its text names INST, so a second datagram waiting here
        // would mean that both requests were answered.
        QVERIFY(!socket.hasPendingDatagrams());
        const QStringList lines = m_named->logLines().filter(QStringLiteral("browser "));
        QVERIFY(lines.contains(QStringLiteral("browser instance=NOPE result=unknown")));
    }

private:
    // Both are created in initTestCase() and live as long as the test object. Their logs only
    // grow, so a test compares what was added since it began.
    std::unique_ptr<StandIn> m_default;
    std::unique_ptr<StandIn> m_named;
};

// The player and shell paths show message boxes, so a full QApplication is needed.
QTEST_MAIN(TestServerName)
#include "tst_servername.moc"
