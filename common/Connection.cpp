#include "Connection.h"

#include "ServerSettings.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace common {

namespace {

struct ServerAddress
{
    QString host;
    QString port;
};

// "." and "(local)" name the local default instance; "host,port" names a port;
// "host\instance" is left for the driver to resolve.
ServerAddress mapServer(const QString &server)
{
    ServerAddress a;
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    a.host = comma < 0 ? server : server.left(comma).trimmed();
    if (comma >= 0)
        a.port = server.mid(comma + 1).trimmed();
    const qsizetype slash = a.host.indexOf(QLatin1Char('\\'));
    const QString machine = slash < 0 ? a.host : a.host.left(slash);
    if (machine == QLatin1String(".") || machine.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        a.host = QStringLiteral("127.0.0.1") + (slash < 0 ? QString() : a.host.mid(slash));
    return a;
}

// FreeTDS ends a braced value at the first '}' followed by ';' or the end and
// has no escape for it; Qt's ODBC driver reads any ".dsn" as a file DSN.
QString unpassable(const QString &value)
{
    if (value.contains(QLatin1String("};")))
        return QStringLiteral("'};'");
    if (value.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("'.dsn'");
    return QString();
}

} // namespace

QString BuildConnectionString(const ServerSettings &settings, const QString &catalog)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + settings.UserPassword
           + QStringLiteral(";Persist Security Info=False;User ID=") + settings.UserName
           + QStringLiteral(";Initial Catalog=") + catalog + QStringLiteral(";Data Source=")
           + settings.ServerName;
}

QString freeTdsConnectionString(const ConnectionTarget &target, const ConnectionOptions &options,
                                QString *reason)
{
    const ServerAddress address = mapServer(target.server);
    QList<QPair<QString, QString>> values{{QStringLiteral("Server"), address.host}};
    if (!address.port.isEmpty())
        values.append({QStringLiteral("Port"), address.port});
    values.append({QStringLiteral("Database"), target.catalog});
    values.append({QStringLiteral("UID"), target.user});
    values.append({QStringLiteral("PWD"), target.password});

    QString out = QStringLiteral("Driver=FreeTDS");
    for (const auto &[key, value] : values) {
        const QString bad = unpassable(value);
        if (!bad.isEmpty()) {
            if (reason) {
                // Name the keyword only: the value may be the password.
                *reason = QStringLiteral("The value of %1 contains %2, which the database driver "
                                         "cannot be given.")
                              .arg(key, bad);
            }
            return QString();
        }
        out += QLatin1Char(';') + key + QStringLiteral("={") + value + QLatin1Char('}');
    }
    // Fixed settings of ours: FreeTDS refuses braces around these.
    out += QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    for (const auto &[key, value] : options.extra)
        out += QLatin1Char(';') + key + QLatin1Char('=') + value;
    return out;
}

bool openConnection(const QString &connectionName, const ConnectionTarget &target,
                    const ConnectionOptions &options, QString *providerError)
{
    QString reason;
    const QString connectionString = freeTdsConnectionString(target, options, &reason);
    if (connectionString.isEmpty()) {
        if (providerError)
            *providerError = reason;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    db.close();
    db.setDatabaseName(connectionString);
    db.setConnectOptions(
        QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(options.loginTimeoutSeconds));
    if (db.open())
        return true;
    if (providerError) {
        const QSqlError error = db.lastError();
        *providerError = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    }
    return false;
}

} // namespace common
