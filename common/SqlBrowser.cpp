#include "SqlBrowser.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtEndian>

namespace common {

namespace {

constexpr quint16 kBrowserPort = 1434;
constexpr char kClientUnicastInstance = 0x04, kServerResponse = 0x05;

// SVR_RESP: 0x05, a little-endian length, then "key;value;" pairs, a record ending in ";;".
quint16 portFromAnswer(const QByteArray &answer, const QString &instance)
{
    if (answer.size() < 3 || answer.at(0) != kServerResponse)
        return 0;
    const int length = qFromLittleEndian<quint16>(answer.constData() + 1);
    const QList<QByteArray> fields = answer.mid(3, length).split(';');
    bool ours = false;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QByteArray &key = fields.at(i);
        const QString value = QString::fromLatin1(fields.at(i + 1));
        if (key.isEmpty()) {
            // The record has ended; the next one starts one field later.
            ours = false;
            --i;
        } else if (key == "InstanceName") {
            ours = value.compare(instance, Qt::CaseInsensitive) == 0;
        } else if (key == "tcp" && ours) {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            return ok && port >= 1 && port <= 65535 ? quint16(port) : 0;
        }
    }
    return 0;
}

} // namespace

quint16 lookUpInstancePort(const QString &host, const QString &instance, int timeoutMs,
                           QString *error)
{
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.addresses().isEmpty()) {
        if (error)
            *error = QStringLiteral("找不到数据库服务器“%1”").arg(host);
        return 0;
    }
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::Any, 0) && !socket.bind(QHostAddress::AnyIPv4, 0)) {
        if (error)
            *error = socket.errorString();
        return 0;
    }
    const QByteArray request = kClientUnicastInstance + instance.toLatin1() + '\0';
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (const QHostAddress &address : info.addresses())
            socket.writeDatagram(request, address, kBrowserPort);
        // UDP may lose a request, so it is sent again each second, as FreeTDS does.
        QDeadlineTimer resend(qMin<qint64>(1000, deadline.remainingTime()));
        while (!resend.hasExpired() && socket.waitForReadyRead(int(resend.remainingTime()))) {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram answer = socket.receiveDatagram(4096);
                if (const quint16 port = portFromAnswer(answer.data(), instance))
                    return port;
            }
        }
    }
    if (error) {
        *error = QStringLiteral("数据库服务器“%1”上的 SQL Server Browser（UDP 1434）在 %2 秒内"
                                "没有给出实例“%3”的端口")
                     .arg(host)
                     .arg((timeoutMs + 999) / 1000)
                     .arg(instance);
    }
    return 0;
}

} // namespace common
