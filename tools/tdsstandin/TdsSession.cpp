// SPDX-License-Identifier: Apache-2.0
#include "TdsSession.h"

#include "EventLog.h"
#include "Login7Request.h"
#include "TdsWriter.h"
#include "TlsChannel.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace {
constexpr quint8 LanguageChange = 2, DatabaseChange = 1, PacketSizeChange = 4;

// The most one connection may hold of a message that has not ended yet. A LOGIN7 is at
// most 64 KiB by its own 16-bit offsets, and the batches FreeTDS sends while connecting
// are a few hundred bytes, so a client past 1 MiB is misbehaving and is cut off.
constexpr qsizetype MaxMessageBytes = 1024 * 1024;

quint32 negotiatedVersion(quint32 clientVersion, quint32 serverVersion)
{
    return qBound<quint32>(Tds::Version71, clientVersion, serverVersion);
}

// The ENCRYPTION option of a client's PRELOGIN (option 0x01), or "not supported" when absent.
quint8 clientEncryption(const QByteArray &message)
{
    for (qsizetype at = 0; at + 5 <= message.size() && quint8(message[at]) != 0xFF; at += 5) {
        const int offset = qFromBigEndian<quint16>(message.constData() + at + 1);
        const int length = qFromBigEndian<quint16>(message.constData() + at + 3);
        if (quint8(message[at]) == 0x01 && length >= 1 && offset < message.size())
            return quint8(message[offset]);
    }
    return quint8(Encryption::NotSupported);
}
} // namespace

TdsSession::TdsSession(QTcpSocket *socket, const StandinConfig &config,
                       const TlsCredentials *credentials, EventLog &log, quint16 spid,
                       QObject *parent)
    : QObject(parent), m_socket(socket), m_config(config), m_credentials(credentials), m_log(log),
      m_spid(spid)
{
    m_socket->setParent(this);
    // Bounds what Qt itself reads ahead of us; a TDS packet is at most 64 KiB.
    m_socket->setReadBufferSize(128 * 1024);
    connect(m_socket, &QTcpSocket::readyRead, this, &TdsSession::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

TdsSession::~TdsSession() = default;

void TdsSession::onReadyRead()
{
    QByteArray bytes = m_socket->readAll();
    if (m_tlsState == Tls::LoginOnly || m_tlsState == Tls::Full) {
        m_tls->feed(bytes);
        bytes.clear();
        QString error;
        if (!m_tls->decrypt(&bytes, &error)) {
            dropClient(QStringLiteral("tls ") + error);
            return;
        }
    }
    m_buffer.append(bytes);
    const bool silent = m_config.mode == FaultMode::SilentAfterTls &&
                        (m_tlsState == Tls::LoginOnly || m_tlsState == Tls::Full);
    if (m_state == State::Closing || m_config.mode == FaultMode::Hang || silent) {
        m_buffer.clear();
        return;
    }
    if (m_config.mode == FaultMode::Garbage) {
        sendGarbage();
        return;
    }
    while (m_state != State::Closing && m_buffer.size() >= 8) {
        const quint8 type = quint8(m_buffer[0]);
        const quint8 status = quint8(m_buffer[1]);
        const int length = qFromBigEndian<quint16>(m_buffer.constData() + 2);
        if (length < 8) {
            closeConnection();
            return;
        }
        if (m_buffer.size() < length)
            return;
        if (m_message.size() + length - 8 > MaxMessageBytes) {
            dropClient(QStringLiteral("message over %1 bytes").arg(MaxMessageBytes));
            return;
        }
        m_message.append(m_buffer.constData() + 8, length - 8);
        m_buffer.remove(0, length);
        if (status & 0x01) {
            const QByteArray message = m_message;
            m_message.clear();
            handleMessage(type, message);
        }
    }
}

void TdsSession::handleMessage(quint8 type, const QByteArray &message)
{
    if (m_state == State::AwaitingLogin) {
        if (m_tlsState == Tls::Handshake) {
            handleHandshake(message);
            return;
        }
        if (type == Tds::PreLogin) {
            handlePrelogin(message);
            return;
        }
        if (type == Tds::Login7 &&
            (m_config.mode == FaultMode::Normal || m_config.mode == FaultMode::Trickle)) {
            Login7Request request;
            if (Login7Request::parse(message, &request)) {
                m_log.write(m_tlsState == Tls::None
                                ? QStringLiteral("login7 tls=no")
                                : QStringLiteral("login7 tls=") + m_tls->version());
                if (m_tlsState == Tls::LoginOnly) {
                    // The client drops TLS once its login has gone out.
                    m_tls.reset();
                    m_tlsState = Tls::None;
                }
                handleLogin(request);
                return;
            }
        }
        closeConnection();
        return;
    }

    TdsWriter writer(m_config.tdsVersion, m_agreed);
    switch (type) {
    case Tds::SqlBatch:
        m_log.write(QStringLiteral("batch"));
        writer.done(Tds::DoneFinal);
        break;
    case Tds::Rpc:
        m_log.write(QStringLiteral("rpc"));
        writer.done(Tds::DoneFinal, 0xFE); // DONEPROC, as a server ends a procedure call
        break;
    case Tds::TransactionManager:
        writer.done(Tds::DoneFinal);
        break;
    case Tds::Attention:
        writer.done(Tds::DoneAttention);
        break;
    default:
        closeConnection();
        return;
    }
    send(writer.data());
}

void TdsSession::handlePrelogin(const QByteArray &message)
{
    if (m_config.mode == FaultMode::Flood) {
        m_log.write(QStringLiteral("flood"));
        connect(m_socket, &QTcpSocket::bytesWritten, this, &TdsSession::flood);
        flood();
        return;
    }
    if (m_config.mode == FaultMode::Oversized) {
        m_log.write(QStringLiteral("oversized"));
        send(QByteArray(4 * 1024 * 1024, '\0'));
        return;
    }
    const quint8 client = clientEncryption(message);
    Encryption answer = m_config.encryption;
    // A client that insists (ENCRYPT_ON) gets everything encrypted from a server that offers
    // encryption at all.
    if (answer == Encryption::Off && client == quint8(Encryption::On))
        answer = Encryption::On;
    TdsWriter writer(m_config.tdsVersion);
    writer.preloginResponse(quint8(answer));
    send(writer.data());
    if (m_config.mode == FaultMode::CloseAfterPrelogin) {
        closeConnection();
        return;
    }
    const bool clientCan = client != quint8(Encryption::NotSupported);
    if (answer == Encryption::NotSupported)
        return;
    if (!clientCan) {
        if (answer == Encryption::Off)
            return;
        // A server that requires encryption ends a client that cannot encrypt.
        m_log.write(QStringLiteral("dropped reason=client cannot encrypt"));
        closeConnection();
        return;
    }
    m_tls = std::make_unique<TlsChannel>(*m_credentials, m_config.tlsMax);
    m_tlsState = Tls::Handshake;
    m_encryptAll = answer != Encryption::Off;
}

void TdsSession::handleHandshake(const QByteArray &message)
{
    if (m_config.mode == FaultMode::TlsRefused) {
        // A fatal handshake_failure alert, in the record version of the client's hello.
        const QByteArray alert("\x15\x03\x01\x00\x02\x02\x28", 7);
        write(TdsWriter::packetize(Tds::PreLogin, alert, m_packetSize, m_spid));
        m_log.write(QStringLiteral("dropped reason=tls refused"));
        closeConnection();
        return;
    }
    m_tls->feed(message);
    QString error;
    bool done = false;
    const bool ok = m_tls->handshake(&done, &error);
    const QByteArray out = m_tls->takeOutput();
    if (!out.isEmpty())
        write(TdsWriter::packetize(Tds::PreLogin, out, m_packetSize, m_spid));
    if (!ok) {
        m_log.write(QStringLiteral("dropped reason=tls ") + error);
        closeConnection();
    } else if (done) {
        m_tlsState = m_encryptAll ? Tls::Full : Tls::LoginOnly;
        // Records that came in the same read as the last handshake packet are TLS already.
        if (!m_buffer.isEmpty()) {
            m_tls->feed(m_buffer);
            m_buffer.clear();
            QString recordError;
            if (!m_tls->decrypt(&m_buffer, &recordError))
                dropClient(QStringLiteral("tls ") + recordError);
        }
    }
}

void TdsSession::handleLogin(const Login7Request &request)
{
    m_trickling = m_config.mode == FaultMode::Trickle;
    const quint32 agreed = negotiatedVersion(request.tdsVersion, m_config.tdsVersion);
    // SQL Server 2000 answers a failed login and keeps the connection open.
    const bool closeOnFailure = m_config.tdsVersion >= Tds::Version72;
    TdsWriter writer(m_config.tdsVersion, agreed);
    const QString loginFailed = QStringLiteral("Login failed for user '%1'.").arg(request.userName);
    const QString logPrefix =
        QStringLiteral("login user=%1 database=%2 result=").arg(request.userName, request.database);

    if (!m_config.checkLogin(request.userName, request.password)) {
        m_log.write(logPrefix + QStringLiteral("18456"));
        writer.error(18456, 1, 14, loginFailed);
        writer.done(Tds::DoneError);
        send(writer.data());
        if (closeOnFailure)
            closeConnection();
        return;
    }

    const QString database = m_config.findDatabase(request.database);
    if (database.isEmpty()) {
        m_log.write(logPrefix + QStringLiteral("4060"));
        writer.error(4060, 1, 11,
                     QStringLiteral("Cannot open database \"%1\" requested by the login. "
                                    "The login failed.")
                         .arg(request.database));
        writer.error(18456, 1, 14, loginFailed);
        writer.done(Tds::DoneError);
        send(writer.data());
        if (closeOnFailure)
            closeConnection();
        return;
    }

    m_log.write(logPrefix + QStringLiteral("ok"));
    // Use the client's packet size if it is sane; FreeTDS sizes its buffers from our answer.
    if (request.packetSize >= 512 && request.packetSize <= 32767)
        m_packetSize = int(request.packetSize);
    const QString packetSize = QString::number(m_packetSize);

    // Same order a SQL Server uses for a successful login.
    writer.envChangeString(DatabaseChange, database, QStringLiteral("master"));
    writer.info(5701, 2, QStringLiteral("Changed database context to '%1'.").arg(database));
    writer.envChangeCollation();
    writer.envChangeString(LanguageChange, QStringLiteral("us_english"), QString());
    writer.info(5703, 1, QStringLiteral("Changed language setting to us_english."));
    writer.loginAck(agreed);
    writer.envChangeString(PacketSizeChange, packetSize, packetSize);
    writer.done(Tds::DoneFinal);
    send(writer.data());
    m_state = State::LoggedIn;
    m_agreed = agreed;
}

void TdsSession::send(const QByteArray &payload)
{
    write(TdsWriter::packetize(Tds::TabularResult, payload, m_packetSize, m_spid));
}

void TdsSession::write(const QByteArray &packets)
{
    QByteArray bytes = packets;
    if (m_tlsState == Tls::Full) {
        QString error;
        if (!m_tls->encrypt(packets, &error)) {
            dropClient(QStringLiteral("tls ") + error);
            return;
        }
        bytes = m_tls->takeOutput();
    }
    if (!m_trickling) {
        m_socket->write(bytes);
        return;
    }
    const bool idle = m_trickle.isEmpty();
    m_trickle += bytes;
    if (idle)
        trickle();
}

void TdsSession::trickle()
{
    if (m_trickle.isEmpty() || m_state == State::Closing)
        return;
    m_socket->write(m_trickle.left(1));
    m_trickle.remove(0, 1);
    if (!m_trickle.isEmpty()) {
        QTimer::singleShot(500, this, &TdsSession::trickle);
        return;
    }
    m_log.write(QStringLiteral("trickled"));
    if (m_closeAfterTrickle)
        closeConnection();
}

void TdsSession::flood()
{
    // Packets of a result that never ends, as fast as the client takes them, never more
    // than a few packets ahead of it.
    static const QByteArray packet = [] {
        QByteArray p(4096, '\0');
        p[0] = char(Tds::TabularResult);
        p[1] = 0;
        qToBigEndian<quint16>(quint16(p.size()), p.data() + 2);
        return p;
    }();
    while (m_state != State::Closing && m_socket->bytesToWrite() < 16 * packet.size())
        m_socket->write(packet);
}

void TdsSession::sendGarbage()
{
    QByteArray junk(64, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(junk.data()),
                                          junk.size() / 4);
    // No valid packet type, and a length far beyond what is sent: the client always ends up
    // with a truncated reply instead of misreading random bytes differently on each run.
    junk[0] = char(0xAB);
    junk[2] = char(quint8(junk[2]) | 0x80);
    m_socket->write(junk);
    closeConnection();
}

void TdsSession::dropClient(const QString &reason)
{
    m_log.write(QStringLiteral("dropped reason=") + reason);
    m_state = State::Closing;
    m_buffer.clear();
    m_message.clear();
    // No flush: the client is still sending and would keep a graceful close waiting.
    m_socket->abort();
    deleteLater();
}

void TdsSession::closeConnection()
{
    if (!m_trickle.isEmpty()) {
        m_closeAfterTrickle = true;
        return;
    }
    m_state = State::Closing;
    m_buffer.clear();
    m_message.clear();
    // Pending writes are flushed before the socket closes.
    m_socket->disconnectFromHost();
}
