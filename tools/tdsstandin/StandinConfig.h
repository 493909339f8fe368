// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The hostile ones: Flood answers PRELOGIN with packets that never end the message,
// Oversized with a whole message of 4 MiB, Trickle sends the login's answer a byte every
// 0.5 s, and SilentAfterTls says nothing once the handshake is done.
enum class FaultMode {
    Normal,
    Hang,
    CloseAfterPrelogin,
    Garbage,
    TlsRefused,
    Flood,
    Oversized,
    Trickle,
    SilentAfterTls
};

// The PRELOGIN ENCRYPTION answer: off encrypts the login only, on and req everything.
enum class Encryption : quint8 { Off = 0, On = 1, NotSupported = 2, Required = 3 };

// A login the stand-in accepts.
struct StandinAccount
{
    QString user;
    QString password;
};

// The stand-in's command line: which server kind it answers as.
struct StandinConfig
{
    quint16 port = 0;
    QString portFile;
    // SQL Server Browser answers on UDP 127.0.0.1:browserPort for this instance (0 = none).
    quint16 browserPort = 0;
    QString instanceName;
    QList<StandinAccount> accounts;
    QStringList databases;
    FaultMode mode = FaultMode::Normal;
    int lifetimeSeconds = 600;
    QString logFile;
    Encryption encryption = Encryption::NotSupported;
    // The highest TDS version agreed in LOGINACK; below 7.2 tokens take the 7.1 form and a
    // failed login leaves the connection open, as SQL Server 2000 does.
    quint32 tdsVersion = 0x74000004;
    QString tlsMax = QStringLiteral("1.2");
    bool weakCertificate = false;
    // --help's text, when it was asked for: the stand-in prints it and exits.
    QString helpText;

    // Returns the canonical spelling of a known database, or an empty string.
    QString findDatabase(const QString &requested) const;
    bool checkLogin(const QString &user, const QString &password) const;
};

// Fills config from the command line; false with error when it is wrong. --help sets only
// config's helpText.
bool parseStandinCommandLine(const QStringList &arguments, StandinConfig *config,
                             QString *error = nullptr);
