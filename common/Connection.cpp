// SPDX-License-Identifier: Apache-2.0
#include "Connection.h"

#include "DriverOpen.h"
#include "Messages.h"
#include "ServerProbe.h"
#include "ServerSettings.h"
#include "SqlBrowser.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>

namespace common {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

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
bool mapServer(const QString &server, ServerAddress *address, QString *error)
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
        if (!ok || number < 1 || number > 65535)
            return fail(error, messages::badPort(server));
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

// The braced keywords of the driver's connection string, in its order.
QList<QPair<QString, QString>> driverValues(const ServerAddress &address,
                                            const ConnectionTarget &target)
{
    const QString server = address.instance.isEmpty()
                               ? address.host
                               : address.host + QLatin1Char('\\') + address.instance;
    QList<QPair<QString, QString>> values{{QStringLiteral("Server"), server}};
    if (!address.port.isEmpty())
        values.append({QStringLiteral("Port"), address.port});
    values.append({QStringLiteral("Database"), target.catalog});
    values.append({QStringLiteral("UID"), target.user});
    values.append({QStringLiteral("PWD"), target.password});
    return values;
}

// Where the target's server is, once everything it holds is known to be passable: checked
// once, before anything is sent.
bool resolveTarget(const ConnectionTarget &target, ServerAddress *address, QString *error)
{
    if (!mapServer(target.server, address, error))
        return false;
    for (const auto &[key, value] : driverValues(*address, target)) {
        const QString bad = unpassable(value);
        // Name the keyword only: the value may be the password.
        if (!bad.isEmpty())
            return fail(error, messages::unpassableValue(key, bad));
    }
    return true;
}

QString driverString(const ServerAddress &address, const ConnectionTarget &target,
                     const ConnectionOptions &options)
{
    QString out = QStringLiteral("Driver=FreeTDS");
    for (const auto &[key, value] : driverValues(address, target))
        out += QLatin1Char(';') + key + QStringLiteral("={") + value + QLatin1Char('}');
    // Fixed settings of ours: FreeTDS refuses braces around these.
    out += QStringLiteral(";TDS_Version=") + options.tdsVersion +
           QStringLiteral(";ClientCharset=UTF-8");
    if (options.requireEncryption)
        out += QStringLiteral(";Encryption=require");
    for (const auto &[key, value] : options.extra)
        out += QLatin1Char(';') + key + QLatin1Char('=') + value;
    return out;
}

// One attempt's clock: the login time-out holds for all of its steps together.
struct Attempt
{
    explicit Attempt(int seconds) : timeoutMs(seconds * 1000), deadline(timeoutMs)
    {
        clock.start();
    }
    int msLeft() const { return qMax(1, int(timeoutMs - clock.elapsed())); }

    int timeoutMs;
    QDeadlineTimer deadline;
    QElapsedTimer clock;
};

// A named instance's port, asked of the SQL Server Browser; None when the address has one.
ConnectionFailure findInstancePort(const Attempt &attempt, ServerAddress *address, QString *refusal)
{
    if (address->instance.isEmpty())
        return ConnectionFailure::None;
    // FreeTDS can ask the Browser itself, but it keeps asking for 16 seconds whatever the
    // login time-out, and then names neither the instance nor the Browser.
    BrowserAnswer answer;
    if (!lookUpInstancePort(address->host, address->instance, attempt.timeoutMs, &answer,
                            refusal)) {
        return answer.outcome == BrowserAnswer::Outcome::HostNotFound
                   ? ConnectionFailure::HostNotFound
                   : ConnectionFailure::UnknownInstance;
    }
    // The driver is given the port, and so never asks the Browser itself.
    address->port = QString::number(answer.port);
    address->instance.clear();
    return ConnectionFailure::None;
}

// Our own PRELOGIN first: it tells a port that refuses or a server that never answers
// without loading the driver, whether the password would go in clear, and which version
// SQL Server 2000 needs, whose failed login FreeTDS 1.3.17 as 7.4 waits out to the end.
ConnectionFailure probe(const Attempt &attempt, const ServerAddress &address,
                        const ConnectionOptions &options, ConnectionResult *result)
{
    result->server = options.knownServer
                         ? *options.knownServer
                         : probeServer(address.host, address.port.toUShort(), attempt.msLeft());
    const ServerProbe &probe = result->server;
    switch (probe.outcome) {
    case ServerProbe::Outcome::Refused:
        result->providerText = probe.socketError;
        return ConnectionFailure::ConnectionRefused;
    case ServerProbe::Outcome::HostNotFound:
        result->providerText = probe.socketError;
        return ConnectionFailure::HostNotFound;
    case ServerProbe::Outcome::NoAnswer:
        return ConnectionFailure::NoAnswer;
    case ServerProbe::Outcome::TooLarge:
        return ConnectionFailure::AnswerTooLarge;
    case ServerProbe::Outcome::CutShort:
        result->providerText = probe.socketError;
        return ConnectionFailure::AnswerCutShort;
    case ServerProbe::Outcome::NotTds:
    case ServerProbe::Outcome::Answered:
        break;
    }
    if (probe.outcome == ServerProbe::Outcome::Answered && !probe.offersEncryption &&
        options.requireEncryption)
        return ConnectionFailure::NotEncrypted;
    return ConnectionFailure::None;
}

// The driver's login, after the probe, within what is left of the attempt's time.
ConnectionFailure openDriver(const Attempt &attempt, QSqlDatabase &db, const ServerAddress &address,
                             const ConnectionTarget &target, const ConnectionOptions &options,
                             ConnectionResult *result)
{
    const ServerProbe &probe = result->server;
    ConnectionOptions driverOptions = options;
    driverOptions.knownServer.reset();
    const QString tdsVersion = probe.outcome == ServerProbe::Outcome::Answered
                                   ? probe.tdsVersion()
                                   : QStringLiteral("7.4");
    driverOptions.tdsVersion = tdsVersion;
    // Whole seconds already spent come off; the few milliseconds of our PRELOGIN do not.
    const int secondsLeft =
        qMax(1, options.loginTimeoutSeconds - int(attempt.clock.elapsed() / 1000));
    db.close();
    db.setDatabaseName(driverString(address, target, driverOptions));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(secondsLeft));
    const DriverOpen opened = openDriverWithin(db, address.port.toUShort(), attempt.deadline);
    if (opened == DriverOpen::TimedOut)
        return probe.outcome == ServerProbe::Outcome::Answered ? ConnectionFailure::LoginUnfinished
                                                               : ConnectionFailure::NoAnswer;
    if (opened == DriverOpen::Opened) {
        result->tdsVersion = tdsVersion;
        result->tlsVersion = probe.offersEncryption ? probe.tlsVersion : QString();
        if (probe.offersEncryption && result->tlsVersion.isEmpty())
            result->tlsVersion = QStringLiteral("TLS");
        return ConnectionFailure::None;
    }
    const QSqlError sqlError = db.lastError();
    result->providerText =
        sqlError.databaseText().isEmpty() ? sqlError.text() : sqlError.databaseText();
    // The first message's number; the texts are SQL Server's own, should another come first.
    const QString code = sqlError.nativeErrorCode();
    if (code == QLatin1String("4060") ||
        result->providerText.contains(QLatin1String("Cannot open database")))
        return ConnectionFailure::DatabaseMissing;
    if (code == QLatin1String("18456") ||
        result->providerText.contains(QLatin1String("Login failed for user")))
        return ConnectionFailure::LoginRefused;
    if (!probe.tlsError.isEmpty()) {
        result->providerText += QStringLiteral(" (TLS: ") + probe.tlsError + QLatin1Char(')');
        return ConnectionFailure::TlsFailed;
    }
    if (attempt.clock.elapsed() >= attempt.timeoutMs)
        return ConnectionFailure::NoAnswer;
    return ConnectionFailure::Other;
}

} // namespace

QString BuildConnectionString(const ServerSettings &settings, const QString &catalog)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Password=") + settings.UserPassword +
           QStringLiteral(";Persist Security Info=False;User ID=") + settings.UserName +
           QStringLiteral(";Initial Catalog=") + catalog + QStringLiteral(";Data Source=") +
           settings.ServerName;
}

bool freeTdsConnectionString(const ConnectionTarget &target, const ConnectionOptions &options,
                             QString *connectionString, QString *error)
{
    ServerAddress address;
    if (!resolveTarget(target, &address, error))
        return false;
    *connectionString = driverString(address, target, options);
    return true;
}

bool openConnection(const QString &connectionName, const ConnectionTarget &target,
                    const ConnectionOptions &options, ConnectionResult *result, QString *error)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
    return openConnection(db, target, options, result, error);
}

bool openConnection(QSqlDatabase db, const ConnectionTarget &target,
                    const ConnectionOptions &options, ConnectionResult *resultOut, QString *error)
{
    ConnectionResult local;
    ConnectionResult &result = resultOut ? *resultOut : local;
    result = ConnectionResult();
    result.loginTimeoutSeconds = options.loginTimeoutSeconds;
    // Blanks at a value's end or " ;" in it are the usual cause, and are said with the reason.
    const QString hints = messages::valueHints(target);
    auto withHints = [&](const QString &text) {
        return hints.isEmpty() ? text : messages::sentence(text) + hints;
    };
    QString refusal;
    ServerAddress address;
    if (!resolveTarget(target, &address, &refusal)) {
        result.failure = ConnectionFailure::Setting;
        return common::fail(error, withHints(refusal));
    }
    const Attempt attempt(options.loginTimeoutSeconds);
    ConnectionFailure failure = findInstancePort(attempt, &address, &refusal);
    if (failure != ConnectionFailure::None) {
        // Said in the words of the step that refused.
        result.failure = failure;
        return common::fail(error, withHints(refusal));
    }
    result.endpoint = address.host + QLatin1Char(',') + address.port;
    failure = probe(attempt, address, options, &result);
    if (failure == ConnectionFailure::None)
        failure = openDriver(attempt, db, address, target, options, &result);
    result.failure = failure;
    if (failure == ConnectionFailure::None)
        return true;
    return common::fail(error, withHints(messages::connectionFailure(result, target.catalog)));
}

} // namespace common
