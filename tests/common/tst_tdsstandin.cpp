#include "TestSupport.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

// What the TDS stand-in holds for one client: a message that never ends may not grow
// without bound.
class TestTdsStandin : public QObject
{
    Q_OBJECT

private slots:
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
