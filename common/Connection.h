#pragma once

#include "ServerProbe.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace common {

struct ServerSettings;

// The SQL Server text form of a connection string, kept for what it says;
// the ODBC string actually used is built from the fields, not from this text.
QString BuildConnectionString(const ServerSettings &settings, const QString &catalog);

struct ConnectionTarget
{
    QString server;
    QString user;
    QString password;
    QString catalog;
};

struct ConnectionOptions
{
    int loginTimeoutSeconds = 15;
    // Refuse a server that offers no encryption rather than send the password in clear.
    bool requireEncryption = false;
    // What FreeTDS asks for; lower for servers that speak no more.
    QString tdsVersion = QStringLiteral("7.4");
    // What a login a moment ago learnt of the same server, so that it is not asked again.
    std::optional<ServerProbe> knownServer;
    // Further fixed driver settings of ours, such as PacketSize; never user input.
    QList<QPair<QString, QString>> extra;
};

// Sets connectionString to a FreeTDS ODBC connection string with every configured value
// brace-quoted, so a value holding ';', '=', '{' or '}' cannot add keywords. Returns false and
// sets error (in the users' language where it names a setting) when a value cannot be passed
// safely at all or the server name's port is not a number from 1 to 65535.
bool freeTdsConnectionString(const ConnectionTarget &target, const ConnectionOptions &options,
                             QString *connectionString, QString *error = nullptr);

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

// Opens the named QODBC connection (adding it when needed), within options'
// loginTimeoutSeconds by the clock whatever the server sends. True when it is open. result, when
// given, says what the attempt reached, and on failure which kind it was. On failure sets error
// to what went wrong in the users' language: the server and port, the reason and the driver's
// own text. Neither ever holds the password.
bool openConnection(const QString &connectionName, const ConnectionTarget &target,
                    const ConnectionOptions &options, ConnectionResult *result = nullptr,
                    QString *error = nullptr);

// The same on a connection the caller has already made in its own thread, so that the
// caller may run this on another.
bool openConnection(QSqlDatabase db, const ConnectionTarget &target,
                    const ConnectionOptions &options, ConnectionResult *result = nullptr,
                    QString *error = nullptr);

} // namespace common
