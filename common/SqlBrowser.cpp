// SPDX-License-Identifier: Apache-2.0
#include "SqlBrowser.h"

#include "Messages.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace common {

namespace {

constexpr quint16 kBrowserPort = 1434;
constexpr char kClientUnicastEx = 0x03, kClientUnicastInstance = 0x04, kServerResponse = 0x05;

struct Listing
{
    bool valid = false;  // a whole SVR_RESP
    bool listed = false; // our instance is in it
    quint16 port = 0;    // of our instance, if it listens on TCP
};

// SVR_RESP: 0x05, a little-endian length, then "key;value;" pairs, each record ending in ";;".
Listing readAnswer(const QByteArray &answer, const QString &instance)
{
    Listing listing;
    if (answer.size() < 3 || answer.at(0) != kServerResponse)
        return listing;
    const int length = qFromLittleEndian<quint16>(answer.constData() + 1);
    if (answer.size() < 3 + length)
        return listing;
    listing.valid = true;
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
            listing.listed = listing.listed || ours;
        } else if (key == "tcp" && ours) {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (ok && port >= 1 && port <= 65535)
                listing.port = quint16(port);
        }
    }
    return listing;
}

// A UDP socket connected to one address of the host, so that the ICMP "port unreachable" of
// a host without a Browser comes back as ECONNREFUSED.
class BrowserSocket
{
public:
    explicit BrowserSocket(const QHostAddress &address)
    {
        sockaddr_storage storage = {};
        socklen_t size = 0;
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            auto *in = reinterpret_cast<sockaddr_in *>(&storage);
            in->sin_family = AF_INET;
            in->sin_port = htons(kBrowserPort);
            in->sin_addr.s_addr = htonl(address.toIPv4Address());
            size = sizeof *in;
        } else {
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(kBrowserPort);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::copy(std::begin(bytes.c), std::end(bytes.c), in6->sin6_addr.s6_addr);
            in6->sin6_scope_id = address.scopeId().toUInt();
            size = sizeof *in6;
        }
        m_fd = ::socket(storage.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&storage), size) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~BrowserSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BrowserSocket(const BrowserSocket &) = delete;
    BrowserSocket &operator=(const BrowserSocket &) = delete;

    int fd() const { return m_fd; }
    bool refused() const { return m_refused; }

    void send(const QByteArray &request)
    {
        if (m_fd >= 0 && !m_refused &&
            ::send(m_fd, request.constData(), size_t(request.size()), 0) < 0 &&
            errno == ECONNREFUSED)
            m_refused = true;
    }

    // The datagrams that have come; marks the socket refused when the host said no Browser.
    QList<QByteArray> receive()
    {
        QList<QByteArray> datagrams;
        char buffer[65536];
        while (m_fd >= 0 && !m_refused) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n >= 0)
                datagrams.append(QByteArray(buffer, qsizetype(n)));
            else if (errno == ECONNREFUSED)
                m_refused = true;
            else if (errno != EINTR)
                break;
        }
        return datagrams;
    }

private:
    int m_fd = -1;
    bool m_refused = false;
};

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool lookUpInstancePort(const QString &host, const QString &instance, int timeoutMs,
                        BrowserAnswer *answer, QString *error)
{
    *answer = BrowserAnswer();
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.addresses().isEmpty()) {
        answer->outcome = BrowserAnswer::Outcome::HostNotFound;
        return fail(error, messages::hostNotFound(host));
    }
    std::vector<std::unique_ptr<BrowserSocket>> sockets;
    for (const QHostAddress &address : info.addresses())
        sockets.push_back(std::make_unique<BrowserSocket>(address));
    const QByteArray byName = kClientUnicastInstance + instance.toLatin1() + '\0';
    const QByteArray all(1, kClientUnicastEx);
    const QDeadlineTimer deadline(timeoutMs);
    bool listed = false, withoutTcp = false;
    while (!deadline.hasExpired() && !listed) {
        for (const auto &socket : sockets) {
            socket->send(byName);
            socket->send(all);
        }
        // UDP may lose a request, so it is sent again each second, as FreeTDS does.
        const QDeadlineTimer resend(qMin<qint64>(1000, deadline.remainingTime()));
        while (!resend.hasExpired() && !listed) {
            std::vector<pollfd> fds;
            for (const auto &socket : sockets) {
                if (socket->fd() >= 0 && !socket->refused())
                    fds.push_back({socket->fd(), POLLIN, 0});
            }
            if (fds.empty())
                break;
            if (::poll(fds.data(), fds.size(), int(resend.remainingTime())) <= 0)
                continue;
            for (const auto &socket : sockets) {
                for (const QByteArray &datagram : socket->receive()) {
                    const Listing listing = readAnswer(datagram, instance);
                    if (listing.port != 0) {
                        answer->outcome = BrowserAnswer::Outcome::Port;
                        answer->port = listing.port;
                        return true;
                    }
                    // The whole list without its port: the Browser does not know the
                    // instance, or it does not listen on TCP.
                    listed = listed || listing.valid;
                    withoutTcp = withoutTcp || listing.listed;
                }
            }
        }
        const bool anyRefused =
            std::any_of(sockets.begin(), sockets.end(), [](const auto &s) { return s->refused(); });
        const bool allRefused = std::all_of(sockets.begin(), sockets.end(), [](const auto &s) {
            return s->fd() < 0 || s->refused();
        });
        if (anyRefused && allRefused && !listed) {
            answer->outcome = BrowserAnswer::Outcome::NoBrowser;
            return fail(error, messages::noBrowser(host, instance));
        }
    }
    if (listed) {
        answer->outcome = BrowserAnswer::Outcome::UnknownInstance;
        return fail(error, withoutTcp ? messages::instanceWithoutTcp(host, instance)
                                      : messages::unknownInstance(host, instance));
    }
    return fail(error, messages::browserNoAnswer(host, instance, (timeoutMs + 999) / 1000));
}

} // namespace common
