// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

namespace testsupport {

// A small HTTP/1.1 server on 127.0.0.1 for browser tests: it answers the paths it
// was given (404 for the rest), closes every connection after one answer and stops
// by itself when its lifetime is over.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // When not negative, only this much of the body is sent; the connection then stays
        // open and the client never gets the rest.
        qsizetype sentBytes = -1;
    };
    struct Request
    {
        QByteArray method;
        QByteArray path; // without the query
        QByteArray query;
        QByteArray body;
    };

    explicit HttpServer(int lifetimeSeconds = 120, QObject *parent = nullptr);
    ~HttpServer() override;

    // port 0 picks a free one.
    bool listen(quint16 port = 0);
    void close();
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const;

    void serve(const QByteArray &path, const Response &response);
    void serve(const QByteArray &path, const QByteArray &html);

    QList<Request> requests() const { return m_requests; }
    int requestCount(const QByteArray &path) const;

signals:
    void requestReceived(const testsupport::HttpServer::Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer m_server;
    QTimer m_lifetime;
    QHash<QByteArray, Response> m_responses;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};

} // namespace testsupport
