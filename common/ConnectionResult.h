// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ServerProbe.h"

#include <QString>

namespace common {

// Whom a connection attempt logs in as, and where.
struct ConnectionTarget
{
    QString server;
    QString user;
    QString password;
    QString catalog;
};

enum class ConnectionFailure {
    None,
    Setting, // refused before anything was sent: a bad port, a value FreeTDS cannot take
    HostNotFound,
    UnknownInstance, // the SQL Server Browser has no such instance or gave no port in time
    ConnectionRefused,
    NoAnswer,        // nothing came back within the time-out
    LoginUnfinished, // the server answered PRELOGIN but the login did not end in time
    AnswerTooLarge,  // a message past what TDS allows, refused unread
    AnswerCutShort,  // the connection closed inside a message
    TlsFailed,
    NotEncrypted,    // encryption required, and the server offers none
    LoginRefused,    // 18456
    DatabaseMissing, // 4060
    Other,
};

// What a connection attempt reached.
struct ConnectionResult
{
    ConnectionFailure failure = ConnectionFailure::Other;
    // "host,port" reached or tried; empty when the attempt ended before choosing one.
    QString endpoint;
    // Once logged in: the TDS version agreed, and "TLS 1.2" and the like when the login
    // went inside TLS (empty when in clear).
    QString tdsVersion;
    QString tlsVersion;
    // The driver's own text, when the driver was asked and failed.
    QString providerText;
    // What the server said to our PRELOGIN.
    ServerProbe server;
    int loginTimeoutSeconds = 0;
};

} // namespace common
