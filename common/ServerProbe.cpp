// SPDX-License-Identifier: Apache-2.0
#include "ServerProbe.h"

#include <QDeadlineTimer>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QtEndian>

#include <gnutls/gnutls.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace common {

namespace {

// Asks a server, over a plain TCP connection, what it is and whether it can encrypt, before any
// login. probeServer connects, sends the bytes of preLogin wrapped by packet, collects the reply
// with readMessage and takes it apart with parseAnswer. If encryption is offered, Handshake runs a
// TLS handshake over the same socket, with GnuTLS reading and writing memory buffers whose
// contents travel as PRELOGIN packets. One deadline is shared by the reads of both stages, and the
// first stage that fails decides the outcome.
constexpr quint8 kPreLogin = 0x12, kTabularResult = 0x04, kEndOfMessage = 0x01;
constexpr quint8 kEncryptOff = 0x00, kEncryptNotSupported = 0x02;

// Puts the 8-byte TDS header before the payload: type, status, total length in big-endian order,
// two zero bytes, packet number 1 and a zero. The length counts the header too, so a 33-byte
// payload is announced as 41. It has 16 bits, which limits the payload to 65527 bytes, and the
// message must fit in this one packet, as it is marked as the last.
QByteArray packet(quint8 type, const QByteArray &payload)
{
    QByteArray out(8, '\0');
    out[0] = char(type);
    out[1] = char(kEndOfMessage);
    qToBigEndian<quint16>(quint16(payload.size() + 8), out.data() + 2);
    out[6] = 1;
    return out + payload;
}

// VERSION, ENCRYPTION (off: "encrypt the login if you can", FreeTDS's request), INSTOPT
// (no instance check) and THREADID, as a 7.1 client sends them; SQL Server 2000 knows no MARS.
QByteArray preLogin()
{
    // The length is given because the bytes contain zeros; without it the array would end at the
    // first one.
    const QByteArray version("\x01\x00\x00\x00\x00\x00", 6);
    const QByteArray values[] = {version, QByteArray(1, char(kEncryptOff)), QByteArray(1, '\0'),
                                 QByteArray(4, '\0')};
    // Each option has a 5-byte entry (token, offset, length) and one byte ends the table: 4 * 5 +
    // 1 = 21. Offsets count from the start of the payload, so the data begins at 21 and the four
    // values lie at 21, 27, 28 and 29.
    const int tableSize = int(std::size(values)) * 5 + 1;
    QByteArray table, data;
    // The index doubles as the option's token, so the order of values is part of the protocol and
    // must not change.
    for (quint8 token = 0; token < std::size(values); ++token) {
        char entry[5] = {char(token)};
        qToBigEndian<quint16>(quint16(tableSize + data.size()), entry + 1);
        qToBigEndian<quint16>(quint16(values[token].size()), entry + 3);
        table.append(entry, 5);
        data += values[token];
    }
    return table + char(0xFF) + data;
}

// PRELOGIN's offsets are 16 bits, so its answer is never larger; a TLS flight carries a
// certificate chain, which no school's server makes larger than this.
constexpr qsizetype kMaxPreLoginAnswer = 65535;
constexpr qsizetype kMaxHandshakeMessage = 1024 * 1024;

// Closed means that the connection ended before a single byte came, CutShort that it ended after
// some had. NotTds covers a wrong packet type, an impossible length and bytes left over after the
// last packet.
enum class Read { Whole, TimedOut, Closed, CutShort, TooLarge, NotTds };

// Reads one whole TDS message of the given type, never more than maxBytes of it.
Read readMessage(QTcpSocket &socket, quint8 type, const QDeadlineTimer &deadline,
                 qsizetype maxBytes, QByteArray *message)
{
    // Raw bytes gather in buffer, and payloads without their headers are appended to message. What
    // message already holds on entry counts towards maxBytes.
    QByteArray buffer;
    bool started = false;
    for (;;) {
        while (buffer.size() >= 8) {
            const int length = qFromBigEndian<quint16>(buffer.constData() + 2);
            if (quint8(buffer[0]) != type || length < 8)
                return Read::NotTds;
            // Judged from the header alone, before the packet's body has arrived, so an oversized
            // message is refused without waiting for the rest.
            if (message->size() + length - 8 > maxBytes)
                return Read::TooLarge;
            if (buffer.size() < length)
                break;
            message->append(buffer.constData() + 8, length - 8);
            const bool last = quint8(buffer[1]) & kEndOfMessage;
            buffer.remove(0, length);
            // The server has to wait for our next message once it has ended its own, so extra
            // bytes mean that it is not following the protocol.
            if (last)
                return buffer.isEmpty() ? Read::Whole : Read::NotTds;
        }
        // Bytes that Qt has already received are taken first, because waitForReadyRead waits for
        // new ones. Each wait gets only the time that is left, so a slow trickle does not restart
        // the clock.
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(int(qMax<qint64>(0, deadline.remainingTime())))) {
            if (deadline.hasExpired() || socket.error() == QAbstractSocket::SocketTimeoutError)
                return Read::TimedOut;
            return started ? Read::CutShort : Read::Closed;
        }
        // At most one packet ahead of what is kept: a flood is never buffered.
        buffer += socket.read(qMax<qint64>(8, 65535 - buffer.size()));
        // Stays true after buffer has been emptied, so a close between two packets of one message
        // still counts as CutShort.
        started = started || !buffer.isEmpty();
    }
}

ServerProbe::Outcome outcomeOf(Read read)
{
    switch (read) {
    case Read::TimedOut:
        return ServerProbe::Outcome::NoAnswer;
    case Read::TooLarge:
        return ServerProbe::Outcome::TooLarge;
    case Read::CutShort:
        return ServerProbe::Outcome::CutShort;
    case Read::Whole:
        return ServerProbe::Outcome::Answered;
    // A server that hangs up on a PRELOGIN without a word is treated like one that answers in
    // another protocol.
    case Read::Closed:
    case Read::NotTds:
        break;
    }
    return ServerProbe::Outcome::NotTds;
}

// The system's words in English whatever translation the program has loaded, as the driver
// gives its own: the window and --check then say the same.
QString socketText(const QTcpSocket &socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Host not found");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("The remote host closed the connection");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("Socket operation timed out");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("Network unreachable");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("Permission denied");
    default:
        break;
    }
    // Other errors are given by the name of their enumerator, which no translation changes.
    return QString::fromLatin1(
        QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(socket.error()));
}

// The defaults describe a server that left the options out: not parsed, and no encryption.
struct Answer
{
    bool parsed = false;
    int productMajor = 0;
    quint8 encryption = kEncryptNotSupported;
};

// Walks the option table in steps of 5 bytes until the 0xFF end mark. The answer counts as parsed
// only if that mark is reached and a version above 0 was found. For example, token 0 with offset
// 21 and length 6 takes the major version from byte 21, where 0x0F gives 15.
Answer parseAnswer(const QByteArray &message)
{
    Answer answer;
    for (qsizetype at = 0; at + 5 <= message.size(); at += 5) {
        const quint8 token = quint8(message[at]);
        if (token == 0xFF) {
            answer.parsed = answer.productMajor > 0;
            break;
        }
        const int offset = qFromBigEndian<quint16>(message.constData() + at + 1);
        const int length = qFromBigEndian<quint16>(message.constData() + at + 3);
        // An entry that is empty or points past the message is skipped, which keeps the reads
        // below within bounds.
        if (length < 1 || offset + length > message.size())
            continue;
        if (token == 0x00)
            answer.productMajor = quint8(message[offset]);
        else if (token == 0x01)
            answer.encryption = quint8(message[offset]);
    }
    return answer;
}

// A client TLS session over memory, so that its records travel inside PRELOGIN packets.
class Handshake
{
public:
    Handshake()
    {
        gnutls_certificate_allocate_credentials(&m_credentials);
        gnutls_init(&m_session, GNUTLS_CLIENT);
        // As far back as the unpatched servers that schools run (TLS 1.0, SHA-1), as FreeTDS
        // goes; nothing secret is sent over it.
        gnutls_priority_set_direct(m_session, "NORMAL:+VERS-TLS1.1:+VERS-TLS1.0:+SHA1:+RSA",
                                   nullptr);
        gnutls_credentials_set(m_session, GNUTLS_CRD_CERTIFICATE, m_credentials);
        // GnuTLS hands this pointer back to pull and push, so the object must stay at one address
        // while the session lives; that is why copying is disabled.
        gnutls_transport_set_ptr(m_session, this);
        gnutls_transport_set_pull_function(m_session, &Handshake::pull);
        gnutls_transport_set_push_function(m_session, &Handshake::push);
    }
    ~Handshake()
    {
        // The session refers to the credentials, so it has to go first.
        gnutls_deinit(m_session);
        gnutls_certificate_free_credentials(m_credentials);
    }
    Handshake(const Handshake &) = delete;
    Handshake &operator=(const Handshake &) = delete;

    // A failure of TLS itself is an error and the outcome stays Answered: the driver says
    // it in its own words. A server that stops answering, or answers too much, ends the probe.
    bool run(QTcpSocket &socket, const QDeadlineTimer &deadline, QString *version, QString *error,
             ServerProbe::Outcome *outcome)
    {
        // Each round lets GnuTLS go as far as it can, sends what it produced and then fetches one
        // more message for it. Running out of input is not a fatal error and simply leads to the
        // next read.
        for (;;) {
            const int rc = gnutls_handshake(m_session);
            // Sent before rc is looked at, since a call that completes the handshake can also
            // leave records to send.
            if (!m_out.isEmpty()) {
                socket.write(packet(kPreLogin, m_out));
                m_out.clear();
            }
            if (rc == 0) {
                // GnuTLS writes "TLS1.2"; the blank gives the form "TLS 1.2".
                const gnutls_protocol_t protocol = gnutls_protocol_get_version(m_session);
                *version = QString::fromLatin1(gnutls_protocol_get_name(protocol))
                               .replace(QLatin1String("TLS"), QLatin1String("TLS "));
                return true;
            }
            if (gnutls_error_is_fatal(rc)) {
                *error = QString::fromLatin1(gnutls_strerror(rc));
                return false;
            }
            const Read read = readMessage(socket, kPreLogin, deadline, kMaxHandshakeMessage, &m_in);
            // A timeout, an oversized message or one cut short replaces the outcome and leaves
            // error empty. A close or a reply that is not TDS is put down to TLS: the outcome goes
            // back to Answered and error gets the socket's text.
            if (read != Read::Whole) {
                *outcome = outcomeOf(read);
                *error = *outcome == ServerProbe::Outcome::NotTds ? socketText(socket) : QString();
                if (*outcome == ServerProbe::Outcome::NotTds)
                    *outcome = ServerProbe::Outcome::Answered;
                return false;
            }
        }
    }

private:
    // Gives GnuTLS as much of m_in as it asks for and keeps the rest for its next call. An empty
    // buffer is reported as EAGAIN, because returning 0 would mean that the connection has ended.
    static ssize_t pull(gnutls_transport_ptr_t self, void *data, size_t size)
    {
        auto *handshake = static_cast<Handshake *>(self);
        if (handshake->m_in.isEmpty()) {
            gnutls_transport_set_errno(handshake->m_session, EAGAIN);
            return -1;
        }
        const size_t n = qMin(size, size_t(handshake->m_in.size()));
        std::memcpy(data, handshake->m_in.constData(), n);
        handshake->m_in.remove(0, qsizetype(n));
        return ssize_t(n);
    }
    // Only collects the records; run sends them together as one packet after gnutls_handshake
    // returns.
    static ssize_t push(gnutls_transport_ptr_t self, const void *data, size_t size)
    {
        static_cast<Handshake *>(self)->m_out.append(static_cast<const char *>(data),
                                                     qsizetype(size));
        return ssize_t(size);
    }

    gnutls_certificate_credentials_t m_credentials = nullptr;
    gnutls_session_t m_session = nullptr;
    QByteArray m_in;
    QByteArray m_out;
};

} // namespace

// A probe that never learned the version has productMajor 0 and so gets the lowest, "7.1".
QString ServerProbe::tdsVersion() const
{
    // 2000 is 8, 2005 is 9, 2008 and 2008 R2 are 10; 2012 and later speak 7.4.
    if (productMajor <= 8)
        return QStringLiteral("7.1");
    if (productMajor == 9)
        return QStringLiteral("7.2");
    if (productMajor == 10)
        return QStringLiteral("7.3");
    return QStringLiteral("7.4");
}

ServerProbe probeServer(const QString &host, quint16 port, int timeoutMs)
{
    ServerProbe probe;
    // QDeadlineTimer and waitFor*() read -1 as "forever".
    timeoutMs = qMax(1, timeoutMs);
    const QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    // Caps what Qt itself holds unread, so that a server sending faster than readMessage reads
    // cannot fill memory.
    socket.setReadBufferSize(65536);
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(timeoutMs)) {
        switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            probe.outcome = ServerProbe::Outcome::Refused;
            break;
        case QAbstractSocket::HostNotFoundError:
            probe.outcome = ServerProbe::Outcome::HostNotFound;
            break;
        case QAbstractSocket::SocketTimeoutError:
            probe.outcome = ServerProbe::Outcome::NoAnswer;
            break;
        // Other errors, such as an unreachable network, also count as Refused; socketError tells
        // them apart.
        default:
            probe.outcome = ServerProbe::Outcome::Refused;
            break;
        }
        probe.socketError = socketText(socket);
        return probe;
    }
    socket.write(packet(kPreLogin, preLogin()));
    QByteArray message;
    const Read read = readMessage(socket, kTabularResult, deadline, kMaxPreLoginAnswer, &message);
    if (read != Read::Whole) {
        probe.outcome = outcomeOf(read);
        // Only a closed connection leaves a socket error worth showing; after a timeout or a
        // refused message the outcome says enough.
        if (read == Read::Closed || read == Read::CutShort)
            probe.socketError = socketText(socket);
        socket.abort();
        return probe;
    }
    const Answer answer = parseAnswer(message);
    if (!answer.parsed) {
        probe.outcome = ServerProbe::Outcome::NotTds;
        return probe;
    }
    // Set before the handshake, which changes the outcome only when reading fails. The version and
    // the offer of encryption are therefore kept even if TLS does not get through.
    probe.outcome = ServerProbe::Outcome::Answered;
    probe.productMajor = answer.productMajor;
    probe.offersEncryption = answer.encryption != kEncryptNotSupported;
    if (probe.offersEncryption) {
        Handshake handshake;
        handshake.run(socket, deadline, &probe.tlsVersion, &probe.tlsError, &probe.outcome);
    }
    socket.abort();
    return probe;
}

} // namespace common
