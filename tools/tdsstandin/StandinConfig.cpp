#include "StandinConfig.h"

#include <QCommandLineParser>
#include <cstdio>

QString StandinConfig::findDatabase(const QString &requested) const
{
    const QString name = requested.isEmpty() ? QStringLiteral("master") : requested;
    if (name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("master");
    for (const QString &db : databases) {
        if (db.compare(name, Qt::CaseInsensitive) == 0)
            return db;
    }
    return QString();
}

bool StandinConfig::checkLogin(const QString &user, const QString &password) const
{
    for (const StandinAccount &account : accounts) {
        if (account.user.compare(user, Qt::CaseInsensitive) == 0 && account.password == password)
            return true;
    }
    return false;
}

static void printError(const QString &message)
{
    std::fprintf(stderr, "tds_standin: %s\n", qPrintable(message));
}

ParseResult parseStandinCommandLine(const QStringList &arguments, StandinConfig &config)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "TEST TOOL ONLY - this is not a database and stores nothing.\n"
        "A stand-in that speaks just enough TDS 7.4 for FreeTDS (tsql, ODBC, QODBC)\n"
        "to log in: it checks the user, password and database name, answers every\n"
        "SQL batch or RPC with an empty DONE, and exits after --lifetime seconds.\n"
        "It listens on 127.0.0.1 only and prints 'listening PORT' once ready.\n"
        "With --browser-port and --instance it also answers SQL Server Browser requests\n"
        "(UDP, 127.0.0.1 only) for that instance with its TCP port.\n"
        "Log lines: 'connect' per TCP connection, 'login user=NAME database=DB\n"
        "result=ok|18456|4060', then 'batch' per SQL batch and 'rpc' per RPC;\n"
        "'browser instance=NAME result=answered|unknown' per Browser request by name,\n"
        "'browser instance=* result=listed' per request for the list of all instances;\n"
        "'dropped reason=...' when a client is cut off.\n"
        "Each LOGIN7 is preceded by 'login7 tls=VERSION' or 'login7 tls=no'.\n"
        "--encrypt off, on and req run the TLS handshake inside PRELOGIN packets with a\n"
        "self-signed certificate made at start; off encrypts the login only.\n"
        "Passwords are never written anywhere.");
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "TCP port on 127.0.0.1 (0 = pick a free one).", "N",
                                        "0");
    const QCommandLineOption portFileOption("port-file", "Also write the port to FILE.", "FILE");
    const QCommandLineOption loginOption(
        "login", "Accepted account; repeatable. Split at the first ':'.", "USER:PASSWORD");
    const QCommandLineOption databaseOption(
        "database", "Existing database besides master; repeatable.", "NAME");
    const QCommandLineOption modeOption(
        "mode",
        "normal, hang, close-after-prelogin, garbage or tls-refused (a fatal TLS alert to "
        "the client's hello, as a server with no cipher in common sends).",
        "MODE", "normal");
    const QCommandLineOption lifetimeOption("lifetime", "Exit by itself after SECONDS.", "SECONDS",
                                            "600");
    const QCommandLineOption browserPortOption(
        "browser-port", "Answer SQL Server Browser requests on UDP 127.0.0.1:N.", "N");
    const QCommandLineOption instanceOption(
        "instance", "The instance name the Browser answers for (any letter case).", "NAME");
    const QCommandLineOption logOption("log", "Append log lines to FILE instead of stdout.",
                                       "FILE");
    const QCommandLineOption encryptOption(
        "encrypt", "PRELOGIN encryption answer: off, on, req or not-sup.", "MODE", "not-sup");
    const QCommandLineOption tdsOption("tds", "Highest TDS version: 7.1, 7.2, 7.3 or 7.4.",
                                       "VERSION", "7.4");
    const QCommandLineOption tlsMaxOption("tls-max", "Highest TLS version: 1.0, 1.1 or 1.2.",
                                          "VERSION", "1.2");
    const QCommandLineOption weakOption("weak-certificate",
                                        "A 1024-bit RSA certificate signed with SHA-1.");
    parser.addOptions({portOption, portFileOption, loginOption, databaseOption, modeOption,
                       lifetimeOption, browserPortOption, instanceOption, logOption, encryptOption,
                       tdsOption, tlsMaxOption, weakOption});

    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        return ParseResult::ExitError;
    }
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return ParseResult::ExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printError("unexpected argument: " + parser.positionalArguments().first());
        return ParseResult::ExitError;
    }

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        printError("--port must be a number from 0 to 65535");
        return ParseResult::ExitError;
    }
    config.port = quint16(port);

    if (parser.isSet(browserPortOption) != parser.isSet(instanceOption)) {
        printError("--browser-port and --instance go together");
        return ParseResult::ExitError;
    }
    if (parser.isSet(browserPortOption)) {
        const uint browserPort = parser.value(browserPortOption).toUInt(&ok);
        if (!ok || browserPort == 0 || browserPort > 65535) {
            printError("--browser-port must be a number from 1 to 65535");
            return ParseResult::ExitError;
        }
        config.browserPort = quint16(browserPort);
        config.instanceName = parser.value(instanceOption);
        if (config.instanceName.isEmpty()) {
            printError("--instance needs a non-empty name");
            return ParseResult::ExitError;
        }
    }

    config.lifetimeSeconds = parser.value(lifetimeOption).toInt(&ok);
    if (!ok || config.lifetimeSeconds <= 0 || config.lifetimeSeconds > 24 * 3600) {
        printError("--lifetime must be a number of seconds from 1 to 86400");
        return ParseResult::ExitError;
    }

    const QString mode = parser.value(modeOption);
    if (mode == "normal")
        config.mode = FaultMode::Normal;
    else if (mode == "hang")
        config.mode = FaultMode::Hang;
    else if (mode == "close-after-prelogin")
        config.mode = FaultMode::CloseAfterPrelogin;
    else if (mode == "garbage")
        config.mode = FaultMode::Garbage;
    else if (mode == "tls-refused")
        config.mode = FaultMode::TlsRefused;
    else {
        printError("unknown --mode: " + mode);
        return ParseResult::ExitError;
    }

    const QString encrypt = parser.value(encryptOption);
    if (encrypt == "off")
        config.encryption = Encryption::Off;
    else if (encrypt == "on")
        config.encryption = Encryption::On;
    else if (encrypt == "req")
        config.encryption = Encryption::Required;
    else if (encrypt == "not-sup")
        config.encryption = Encryption::NotSupported;
    else {
        printError("unknown --encrypt: " + encrypt);
        return ParseResult::ExitError;
    }
    const QString tds = parser.value(tdsOption);
    if (tds == "7.1")
        config.tdsVersion = 0x71000001;
    else if (tds == "7.2")
        config.tdsVersion = 0x72090002;
    else if (tds == "7.3")
        config.tdsVersion = 0x730B0003;
    else if (tds == "7.4")
        config.tdsVersion = 0x74000004;
    else {
        printError("unknown --tds: " + tds);
        return ParseResult::ExitError;
    }
    config.tlsMax = parser.value(tlsMaxOption);
    if (config.tlsMax != "1.0" && config.tlsMax != "1.1" && config.tlsMax != "1.2") {
        printError("unknown --tls-max: " + config.tlsMax);
        return ParseResult::ExitError;
    }
    config.weakCertificate = parser.isSet(weakOption);
    if (config.mode == FaultMode::TlsRefused && config.encryption == Encryption::NotSupported) {
        printError("--mode tls-refused needs --encrypt off, on or req");
        return ParseResult::ExitError;
    }

    for (const QString &login : parser.values(loginOption)) {
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        // The value itself is not echoed: it holds a password.
        if (colon <= 0) {
            printError("--login needs USER:PASSWORD with a non-empty user");
            return ParseResult::ExitError;
        }
        config.accounts.append({login.left(colon), login.mid(colon + 1)});
    }
    for (const QString &db : parser.values(databaseOption)) {
        if (db.isEmpty()) {
            printError("--database needs a non-empty name");
            return ParseResult::ExitError;
        }
        config.databases.append(db);
    }
    config.portFile = parser.value(portFileOption);
    config.logFile = parser.value(logOption);
    return ParseResult::Ok;
}
