#pragma once

#include "StandinConfig.h"

#include <QByteArray>
#include <QObject>

class EventLog;
class QTcpSocket;
struct Login7Request;

// One client connection; reassembles TDS packets into messages and answers them.
class TdsSession : public QObject
{
    Q_OBJECT

public:
    TdsSession(QTcpSocket *socket, const StandinConfig &config, EventLog &log, quint16 spid,
               QObject *parent = nullptr);

private:
    enum class State { AwaitingLogin, LoggedIn, Closing };

    void onReadyRead();
    void handleMessage(quint8 type, const QByteArray &message);
    void handleLogin(const Login7Request &request);
    void send(const QByteArray &payload);
    void sendGarbage();
    void closeConnection();
    void dropClient(const QString &reason);

    QTcpSocket *m_socket;
    const StandinConfig &m_config;
    EventLog &m_log;
    quint16 m_spid;
    int m_packetSize = 4096;
    State m_state = State::AwaitingLogin;
    QByteArray m_buffer;
    QByteArray m_message;
};
