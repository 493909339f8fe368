// SPDX-License-Identifier: Apache-2.0
#include "HttpServer.h"

#include <QTcpSocket>

namespace testsupport {

namespace {
// Answers browser requests on the loopback address from a table of prepared responses and records
// each complete request. Bytes pass from onNewConnection to onReadyRead, which gathers them per
// socket in m_buffers until headers and body are there, then logs the request and hands it to
// answer. Responses are looked up when a request arrives, so serve may be called before or after
// listen. The lifetime timer and a direct call both end in close.
constexpr qsizetype kMaxRequestSize = 1 << 20;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}
} // namespace

HttpServer::HttpServer(int lifetimeSeconds, QObject *parent) : QObject(parent)
{
    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(lifetimeSeconds * 1000);
    connect(&m_lifetime, &QTimer::timeout, this, &HttpServer::close);
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

// Their disconnected handlers would otherwise run while m_server is destroyed, after m_buffers has
// gone.
HttpServer::~HttpServer()
{
    // The sockets belong to m_server, which outlives the members their handlers use.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        delete socket;
    }
}

// The lifetime starts counting here, not at construction, and a failed listen leaves the timer
// untouched.
bool HttpServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_lifetime.start();
    return true;
}

void HttpServer::close()
{
    m_server.close();
    // abort() emits disconnected at once, and that handler removes the socket from m_buffers, so
    // the loop runs over a copy of the keys.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

QUrl HttpServer::url(const QString &path) const
{
    // The path goes in last, so an escape in it such as %20 is not taken for a place marker. It
    // must bring its own leading slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpServer::serve(const QByteArray &path, const Response &response)
{
    m_responses.insert(path, response);
}

void HttpServer::serve(const QByteArray &path, const QByteArray &html)
{
    Response r;
    r.body = html;
    serve(path, r);
}

int HttpServer::requestCount(const QByteArray &path) const
{
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&path](const Request &r) { return r.path == path; }));
}

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // abort() removes this socket's entry, which leaves buffer dangling, hence the immediate
    // return.
    if (buffer.size() > kMaxRequestSize) {
        socket->abort();
        return;
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    qsizetype contentLength = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            contentLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    // TCP may deliver a request in pieces. With headerEnd at 60 and a Content-Length of 5, nothing
    // is answered before 60 + 4 + 5 = 69 bytes are in.
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;
    Request request;
    request.method = requestLine.value(0);
    // For "/a?x=1" the path is "/a" and the query "x=1"; responses are matched on the path alone.
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    request.body = buffer.mid(headerEnd + 4, contentLength);
    buffer.clear();
    // Recorded before the answer goes out, so a client that has its reply is already counted by
    // requestCount.
    m_requests.append(request);
    answer(socket, request);
    emit requestReceived(request);
}

void HttpServer::answer(QTcpSocket *socket, const Request &request)
{
    Response response;
    auto it = m_responses.constFind(request.path);
    if (it != m_responses.constEnd()) {
        response = *it;
    } else {
        response.status = 404;
        response.body = "<html><body>not found</body></html>";
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    // The full body size is declared even when sentBytes cuts the body short; that is what keeps
    // the client waiting for the rest.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    const bool partial = response.sentBytes >= 0;
    if (request.method != "HEAD")
        out += partial ? response.body.left(response.sentBytes) : response.body;
    socket->write(out);
    if (partial)
        return; // held open until the client goes or the server closes
    socket->disconnectFromHost();
}

} // namespace testsupport
