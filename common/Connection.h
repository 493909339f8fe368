#pragma once

#include <QList>
#include <QPair>
#include <QString>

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
    // Further fixed driver settings of ours, such as PacketSize; never user input.
    QList<QPair<QString, QString>> extra;
};

// A FreeTDS ODBC connection string with every configured value brace-quoted, so a
// value holding ';', '=', '{' or '}' cannot add keywords. Returns an empty string and
// sets reason (in the users' language where it names a setting) when a value cannot be
// passed safely at all or the server name's port is not a number from 1 to 65535.
QString freeTdsConnectionString(const ConnectionTarget &target, const ConnectionOptions &options,
                                QString *reason = nullptr);

// Opens the named QODBC connection (adding it when needed). On failure returns
// false and sets providerError to the driver's own text, which never holds the password.
bool openConnection(const QString &connectionName, const ConnectionTarget &target,
                    const ConnectionOptions &options, QString *providerError);

} // namespace common
