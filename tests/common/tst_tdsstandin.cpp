// SPDX-License-Identifier: Apache-2.0
#include "TestSupport.h"
#include "common/Connection.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

using testsupport::ServerKind;

namespace {
const QString kPassword = QStringLiteral("pw;1");

testsupport::StandIn::Options kindOptions(const ServerKind &kind)
{
    testsupport::StandIn::Options options;
    options.logins = QStringList{QStringLiteral("sa:") + kPassword};
    options.arguments = kind.arguments;
    return options;
}

// The lines the stand-in wrote about one LOGIN7: how it came, and what it was answered.
QStringList loginLines(const testsupport::StandIn &standIn)
{
    return standIn.logLines().filter(QRegularExpression(QStringLiteral("^login")));
}
} // namespace

// What the TDS stand-in speaks: each server kind a school runs, as FreeTDS's tsql and the
// programs' own connection meet it, and what it holds for one client.
class TestTdsStandin : public QObject
{
    Q_OBJECT

private slots:
    void tsqlReachesEachKind_data()
    {
        QTest::addColumn<ServerKind>("kind");
        QTest::addColumn<QString>("tdsVersion"); // what tsql asks for
        QTest::addColumn<bool>("rightPassword");
        for (const ServerKind &kind : testsupport::serverKinds()) {
            QTest::addRow("%s, right password", kind.name) << kind << "7.4" << true;
            // FreeTDS 1.3.17 as 7.4 waits out its time-out for 2000's failed login; asked
            // as 7.1, it reads the answer.
            const bool sql2000 = kind.arguments.contains(QStringLiteral("7.1"));
            QTest::addRow("%s, wrong password", kind.name)
                << kind << (sql2000 ? "7.1" : "7.4") << false;
        }
    }
    void tsqlReachesEachKind()
    {
        QFETCH(ServerKind, kind);
        QFETCH(QString, tdsVersion);
        QFETCH(bool, rightPassword);
        testsupport::StandIn standIn(kindOptions(kind));
        QVERIFY(standIn.isRunning());
        QProcess tsql;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TDSVER"), tdsVersion);
        tsql.setProcessEnvironment(environment);
        tsql.setProcessChannelMode(QProcess::MergedChannels);
        tsql.start(QStringLiteral("tsql"),
                   {QStringLiteral("-H"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                    QString::number(standIn.port()), QStringLiteral("-U"), QStringLiteral("sa"),
                    QStringLiteral("-P"), rightPassword ? kPassword : QStringLiteral("wrong")});
        QVERIFY(tsql.waitForStarted(5000));
        tsql.write("select 1\ngo\nquit\n");
        tsql.closeWriteChannel();
        QVERIFY(tsql.waitForFinished(10000));
        const QString output = QString::fromUtf8(tsql.readAll());
        QCOMPARE(tsql.exitCode() == 0, rightPassword);
        QCOMPARE(output.contains(QLatin1String("Login failed for user 'sa'.")), !rightPassword);
        const QString result = rightPassword ? QStringLiteral("ok") : QStringLiteral("18456");
        QCOMPARE(loginLines(standIn),
                 QStringList({QStringLiteral("login7 tls=") + kind.loginTls,
                              QStringLiteral("login user=sa database= result=") + result}));
    }

    // The programs' own connection: a login on every kind, and a wrong password refused at
    // once on every kind, 2000 included, whose refusal FreeTDS as 7.4 would wait out.
    void connectionReachesEachKind_data()
    {
        QTest::addColumn<ServerKind>("kind");
        QTest::addColumn<bool>("rightPassword");
        for (const ServerKind &kind : testsupport::serverKinds()) {
            QTest::addRow("%s, right password", kind.name) << kind << true;
            QTest::addRow("%s, wrong password", kind.name) << kind << false;
        }
    }
    void connectionReachesEachKind()
    {
        QFETCH(ServerKind, kind);
        QFETCH(bool, rightPassword);
        testsupport::StandIn standIn(kindOptions(kind));
        QVERIFY(standIn.isRunning());
        const QString name = QStringLiteral("kind");
        const QString password = rightPassword ? kPassword : QStringLiteral("wrong");
        QString error;
        common::ConnectionResult result;
        const bool opened = common::openConnection(
            name,
            {standIn.serverName(), QStringLiteral("sa"), password, QStringLiteral("TovrelDemo")},
            common::ConnectionOptions{}, &result, &error);
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(result.endpoint, standIn.serverName());
        QCOMPARE(opened, rightPassword);
        if (rightPassword) {
            QVERIFY2(opened, qPrintable(error));
            QCOMPARE(result.tdsVersion, kind.tdsVersion);
            QCOMPARE(result.tlsVersion, kind.tlsVersion);
        } else {
            QVERIFY2(result.failure == common::ConnectionFailure::LoginRefused, qPrintable(error));
            QVERIFY2(error.startsWith(QStringLiteral("数据库服务器 %1：登录被拒绝（18456）")
                                          .arg(standIn.serverName())) &&
                         error.contains(QLatin1String("Login failed for user 'sa'.")),
                     qPrintable(error));
            // Read at once, not waited out: FreeTDS adds this when the time-out ends a login.
            QVERIFY2(!error.contains(QLatin1String("Timeout expired")), qPrintable(error));
        }
        const QString outcome = rightPassword ? QStringLiteral("ok") : QStringLiteral("18456");
        QCOMPARE(
            loginLines(standIn),
            QStringList({QStringLiteral("login7 tls=") + kind.loginTls,
                         QStringLiteral("login user=sa database=TovrelDemo result=") + outcome}));
    }

    void unendedMessageIsBounded_data()
    {
        QTest::addColumn<int>("packets"); // of 4096 bytes, the last one marked last if ended
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("dropped");
        // 256 packets carry 1,046,528 bytes of message, just under 1 MiB.
        QTest::newRow("under the cap, ended: answered") << 256 << true << false;
        QTest::newRow("over the cap, never ended: dropped") << 512 << false << true;
    }
    void unendedMessageIsBounded()
    {
        QFETCH(int, packets);
        QFETCH(bool, ended);
        QFETCH(bool, dropped);
        testsupport::StandIn standIn;
        QVERIFY(standIn.isRunning());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(standIn.port()));
        QVERIFY(socket.waitForConnected(5000));

        // PRELOGIN packets: the stand-in answers a whole PRELOGIN whatever it holds.
        QByteArray packet(4096, 'x');
        packet[0] = char(0x12);
        qToBigEndian<quint16>(quint16(packet.size()), packet.data() + 2);
        QByteArray stream;
        for (int i = 0; i < packets; ++i) {
            packet[1] = char(ended && i == packets - 1 ? 0x01 : 0x00);
            stream += packet;
        }
        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        QSignalSpy answered(&socket, &QTcpSocket::readyRead);
        socket.write(stream);
        if (dropped) {
            QVERIFY(closed.wait(10000));
            QCOMPARE(socket.bytesAvailable(), 0);
            QVERIFY(standIn.logLines().contains(
                QStringLiteral("dropped reason=message over 1048576 bytes")));
        } else {
            QVERIFY(answered.wait(10000));
            QCOMPARE(quint8(socket.read(1).at(0)), quint8(0x04));
            QVERIFY(standIn.logLines().filter(QStringLiteral("dropped")).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestTdsStandin)
#include "tst_tdsstandin.moc"
