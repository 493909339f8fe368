// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "StandinConfig.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class EventLog;
class QTcpSocket;
class TlsChannel;
class TlsCredentials;
struct Login7Request;

// One client connection; reassembles TDS packets into messages and answers them.
class TdsSession : public QObject
{
    Q_OBJECT

public:
    // credentials: null when the server offers no encryption.
    TdsSession(QTcpSocket *socket, const StandinConfig &config, const TlsCredentials *credentials,
               EventLog &log, quint16 spid, QObject *parent = nullptr);
    ~TdsSession() override;

private:
    enum class State { AwaitingLogin, LoggedIn, Closing };
    // Handshake: TLS inside PRELOGIN packets; LoginOnly: TLS records until LOGIN7 has come,
    // then clear; Full: TLS records from then on.
    enum class Tls { None, Handshake, LoginOnly, Full };

    void onReadyRead();
    void handleMessage(quint8 type, const QByteArray &message);
    void handlePrelogin(const QByteArray &message);
    void handleHandshake(const QByteArray &message);
    void handleLogin(const Login7Request &request);
    void send(const QByteArray &payload);
    void write(const QByteArray &packets);
    void sendGarbage();
    void flood();
    void trickle();
    void closeConnection();
    void dropClient(const QString &reason);

    QTcpSocket *m_socket;
    const StandinConfig &m_config;
    const TlsCredentials *m_credentials;
    EventLog &m_log;
    std::unique_ptr<TlsChannel> m_tls;
    Tls m_tlsState = Tls::None;
    // After the handshake: whether everything stays in TLS, or only the login.
    bool m_encryptAll = false;
    quint16 m_spid;
    int m_packetSize = 4096;
    quint32 m_agreed = 0x74000004;
    State m_state = State::AwaitingLogin;
    QByteArray m_buffer;
    QByteArray m_message;
    // What Trickle has still to send.
    QByteArray m_trickle;
    bool m_trickling = false;
    bool m_closeAfterTrickle = false;
};
