// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QString>
#include <QUdpSocket>

class EventLog;

// Answers SQL Server Browser (SSRP) requests for one instance, as SQL Server Browser does:
// CLNT_UCAST_INST for that name gets SVR_RESP with the instance's TCP port, CLNT_UCAST_EX
// gets the list of all instances (this one), anything else gets no answer at all.
class BrowserResponder : public QObject
{
    Q_OBJECT

public:
    BrowserResponder(const QString &instanceName, quint16 tcpPort, EventLog &log,
                     QObject *parent = nullptr);

    // Binds UDP 127.0.0.1:port; on failure sets error.
    bool listen(quint16 port, QString *error = nullptr);

private:
    void onReadyRead();
    QByteArray answer() const;

    QString m_instanceName;
    quint16 m_tcpPort;
    EventLog &m_log;
    QUdpSocket m_socket;
};
