// SPDX-License-Identifier: Apache-2.0
#include "StandinServer.h"

#include "TdsSession.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>

StandinServer::StandinServer(const StandinConfig &config, QObject *parent)
    : QObject(parent), m_config(config)
{
    connect(&m_server, &QTcpServer::newConnection, this, &StandinServer::onNewConnection);
}

// The order matters: log, certificate, listeners and port file must all succeed before the port is
// printed, so whoever waits for that line finds everything in place. Each failure explains itself
// on stderr and returns false.
bool StandinServer::start()
{
    if (!m_log.open(m_config.logFile)) {
        std::fprintf(stderr, "tds_standin: cannot open log file %s\n",
                     qPrintable(m_config.logFile));
        return false;
    }
    // Without encryption m_credentials stays null; sessions then leave the PRELOGIN step before
    // they would use it.
    if (m_config.encryption != Encryption::NotSupported) {
        m_credentials = std::make_unique<TlsCredentials>();
        QString error;
        if (!m_credentials->create(m_config.weakCertificate, &error)) {
            std::fprintf(stderr, "tds_standin: %s\n", qPrintable(error));
            return false;
        }
    }
    if (!m_server.listen(QHostAddress::LocalHost, m_config.port)) {
        std::fprintf(stderr, "tds_standin: cannot listen on 127.0.0.1:%u: %s\n",
                     unsigned(m_config.port), qPrintable(m_server.errorString()));
        return false;
    }
    // Ask the socket, not the config: with port 0 the system picks the number. The Browser is
    // therefore created only after listen, since its replies carry this port.
    const quint16 port = m_server.serverPort();
    if (m_config.browserPort != 0) {
        m_browser = std::make_unique<BrowserResponder>(m_config.instanceName, port, m_log);
        QString error;
        if (!m_browser->listen(m_config.browserPort, &error)) {
            std::fprintf(stderr, "tds_standin: cannot listen on UDP 127.0.0.1:%u: %s\n",
                         unsigned(m_config.browserPort), qPrintable(error));
            return false;
        }
    }
    if (!m_config.portFile.isEmpty() && !writePortFile(port)) {
        std::fprintf(stderr, "tds_standin: cannot write port file %s\n",
                     qPrintable(m_config.portFile));
        return false;
    }
    std::printf("listening %u\n", unsigned(port));
    // A piped stdout is usually buffered, so a waiting process might not see the line without the
    // flush.
    std::fflush(stdout);

    QTimer::singleShot(m_config.lifetimeSeconds * 1000, qApp, [] { QCoreApplication::exit(0); });
    return true;
}

bool StandinServer::writePortFile(quint16 port) const
{
    // QSaveFile writes a temporary file and renames it, so readers never see half a number.
    QSaveFile file(m_config.portFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(port));
    // commit() also fails if the write before it did, so this one result covers both.
    return file.commit();
}

void StandinServer::onNewConnection()
{
    // One signal may stand for several waiting connections; the loop ends when the call returns
    // null.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_log.write(QStringLiteral("connect"));
        // The server is the parent, so remaining sessions go with it; a session deletes itself
        // once its socket disconnects.
        new TdsSession(socket, m_config, m_credentials.get(), m_log, m_nextSpid, this);
        // Numbers run from 51 to 32000 and then start again at 51.
        m_nextSpid = m_nextSpid >= 32000 ? 51 : m_nextSpid + 1;
    }
}
