// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "BrowserResponder.h"
#include "EventLog.h"
#include "StandinConfig.h"
#include "TlsChannel.h"

#include <QObject>
#include <QTcpServer>

#include <memory>

// The stand-in's TDS listener on loopback, with its SQL Server Browser and lifetime bound.
class StandinServer : public QObject
{
    Q_OBJECT

public:
    explicit StandinServer(const StandinConfig &config, QObject *parent = nullptr);

    // Listens on 127.0.0.1 (and the Browser port, if any), announces the port and arms
    // the lifetime timer.
    bool start();

private:
    void onNewConnection();
    bool writePortFile(quint16 port) const;

    StandinConfig m_config;
    EventLog m_log;
    QTcpServer m_server;
    std::unique_ptr<BrowserResponder> m_browser;
    std::unique_ptr<TlsCredentials> m_credentials;
    quint16 m_nextSpid = 51;
};
