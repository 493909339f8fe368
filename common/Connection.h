// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ConnectionResult.h"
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
