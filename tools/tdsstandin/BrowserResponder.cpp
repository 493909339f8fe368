// SPDX-License-Identifier: Apache-2.0
#include "BrowserResponder.h"

#include "EventLog.h"

#include <QNetworkDatagram>
#include <QtEndian>

namespace {
constexpr char ClientUnicastEx = 0x03, ClientUnicastInstance = 0x04, ServerResponse = 0x05;
} // namespace

BrowserResponder::BrowserResponder(const QString &instanceName, quint16 tcpPort, EventLog &log,
                                   QObject *parent)
    : QObject(parent), m_instanceName(instanceName), m_tcpPort(tcpPort), m_log(log)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &BrowserResponder::onReadyRead);
}

bool BrowserResponder::listen(quint16 port, QString *error)
{
    if (m_socket.bind(QHostAddress::LocalHost, port))
        return true;
    if (error)
        *error = m_socket.errorString();
    return false;
}

void BrowserResponder::onReadyRead()
{
    // Drain the queue: readyRead is not emitted again for datagrams left unread, so stopping after
    // one could stall later requests.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram request = m_socket.receiveDatagram(1024);
        const QByteArray data = request.data();
        // The whole datagram must be this single byte; a longer one that starts with it falls
        // through and is ignored.
        if (data == QByteArray(1, ClientUnicastEx)) {
            // Every instance the host has, which is what a Browser always answers.
            m_log.write(QStringLiteral("browser instance=* result=listed"));
            m_socket.writeDatagram(request.makeReply(answer()));
            continue;
        }
        // The empty test comes first because at(0) needs at least one byte. Anything else that is
        // not a request by name is skipped with no reply and no log line.
        if (data.isEmpty() || data.at(0) != ClientUnicastInstance)
            continue;
        QByteArray name = data.mid(1);
        // The name ends at its first NUL, or at the end of the datagram when there is none.
        if (const qsizetype nul = name.indexOf('\0'); nul >= 0)
            name.truncate(nul);
        const QString instance = QString::fromLatin1(name);
        const bool known = instance.compare(m_instanceName, Qt::CaseInsensitive) == 0;
        m_log.write(
            QStringLiteral("browser instance=%1 result=%2")
                .arg(instance, known ? QStringLiteral("answered") : QStringLiteral("unknown")));
        // An unknown name has been logged by now but gets no reply, so the client sees only
        // silence.
        if (known)
            m_socket.writeDatagram(request.makeReply(answer()));
    }
}

// Latin-1 gives one byte per character, so text.size() is the length on the wire.
QByteArray BrowserResponder::answer() const
{
    const QByteArray text = QStringLiteral("ServerName;TDSSTANDIN;InstanceName;%1;"
                                           "IsClustered;No;Version;15.0.2000.5;tcp;%2;;")
                                .arg(m_instanceName)
                                .arg(m_tcpPort)
                                .toLatin1();
    // Three header bytes: the reply type, then the length of the text alone in little-endian
    // order. A text of 100 bytes is preceded by 05 64 00.
    QByteArray header(3, '\0');
    header[0] = ServerResponse;
    qToLittleEndian<quint16>(quint16(text.size()), header.data() + 1);
    return header + text;
}
