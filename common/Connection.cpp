#include "Connection.h"

#include "ServerSettings.h"
#include "SqlBrowser.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>

namespace common {

namespace {

struct ServerAddress
{
    QString host;
    QString port;
    QString instance; // only when no port is given
};

// SQL Server's default instance listens there; FreeTDS has no default of its own and
// fails with "invalid port number" when given no port.
const QString kDefaultPort = QStringLiteral("1433");

// As SQL Server clients read a server name: "." and "(local)" are this machine, "host"
// is its default instance, "host,port" names the port (ahead of any instance), and
// "host\instance" is a named instance, whose port the SQL Server Browser on the host
// (UDP 1434) tells. A port that is not 1 to 65535 is refused here,
// since FreeTDS would take it modulo 65536.
bool mapServer(const QString &server, ServerAddress *address, QString *reason)
{
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    QString host = comma < 0 ? server : server.left(comma).trimmed();
    if (comma >= 0) {
        const QString port = server.mid(comma + 1).trimmed();
        bool digits = !port.isEmpty();
        for (const QChar c : port)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        bool ok = false;
        const uint number = digits ? port.toUInt(&ok) : 0;
        if (!ok || number < 1 || number > 65535) {
            if (reason) {
                *reason =
                    QStringLiteral("ServerName“%1”的端口必须是 1 到 65535 之间的数字").arg(server);
            }
            return false;
        }
        address->port = QString::number(number);
    }
    const qsizetype slash = host.indexOf(QLatin1Char('\\'));
    address->host = slash < 0 ? host : host.left(slash);
    if (address->host == QLatin1String(".") ||
        address->host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        address->host = QStringLiteral("127.0.0.1");
    if (address->port.isEmpty()) {
        if (slash >= 0)
            address->instance = host.mid(slash + 1);
        else
            address->port = kDefaultPort;
    }
    return true;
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
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + settings.UserPassword +
           QStringLiteral(";Persist Security Info=False;User ID=") + settings.UserName +
           QStringLiteral(";Initial Catalog=") + catalog + QStringLiteral(";Data Source=") +
           settings.ServerName;
}

QString freeTdsConnectionString(const ConnectionTarget &target, const ConnectionOptions &options,
                                QString *reason)
{
    ServerAddress address;
    if (!mapServer(target.server, &address, reason))
        return QString();
    const QString server = address.instance.isEmpty()
                               ? address.host
                               : address.host + QLatin1Char('\\') + address.instance;
    QList<QPair<QString, QString>> values{{QStringLiteral("Server"), server}};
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
    QString connectionString = freeTdsConnectionString(target, options, &reason);
    if (connectionString.isEmpty()) {
        if (providerError)
            *providerError = reason;
        return false;
    }
    int loginTimeoutSeconds = options.loginTimeoutSeconds;
    ServerAddress address;
    if (mapServer(target.server, &address, nullptr) && !address.instance.isEmpty()) {
        // FreeTDS can ask the Browser itself, but it keeps asking for 16 seconds whatever the
        // login time-out, and then names neither the instance nor the Browser.
        QElapsedTimer lookup;
        lookup.start();
        const quint16 port = lookUpInstancePort(address.host, address.instance,
                                                loginTimeoutSeconds * 1000, providerError);
        if (port == 0)
            return false;
        ConnectionTarget resolved = target;
        resolved.server = address.host + QLatin1Char(',') + QString::number(port);
        connectionString = freeTdsConnectionString(resolved, options);
        loginTimeoutSeconds = qMax(1, loginTimeoutSeconds - int(lookup.elapsed() / 1000));
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    db.close();
    db.setDatabaseName(connectionString);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginTimeoutSeconds));
    if (db.open())
        return true;
    if (providerError) {
        const QSqlError error = db.lastError();
        *providerError = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    }
    return false;
}

} // namespace common
