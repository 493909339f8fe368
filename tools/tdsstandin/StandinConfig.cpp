// SPDX-License-Identifier: Apache-2.0
#include "StandinConfig.h"

#include <QCommandLineParser>

// An empty request means master, and master is known whether or not it was configured. Other names
// match in any letter case and come back as configured: asking for SALES when Sales was given
// returns Sales.
QString StandinConfig::findDatabase(const QString &requested) const
{
    const QString name = requested.isEmpty() ? QStringLiteral("master") : requested;
    if (name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("master");
    for (const QString &db : databases) {
        if (db.compare(name, Qt::CaseInsensitive) == 0)
            return db;
    }
    // The login handler takes the empty result as "no such database" and answers with error 4060.
    return QString();
}

// The user name matches in any letter case, the password only exactly. The scan goes on after a
// wrong password, so one user may be listed several times with different passwords.
bool StandinConfig::checkLogin(const QString &user, const QString &password) const
{
    for (const StandinAccount &account : accounts) {
        if (account.user.compare(user, Qt::CaseInsensitive) == 0 && account.password == password)
            return true;
    }
    return false;
}

static bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Values go straight into *out as they are checked, so after a failure it may be partly filled and
// should not be used. The first problem found is the one reported. Checks that compare two options
// come after both have been read.
bool parseStandinCommandLine(const QStringList &arguments, StandinConfig *out, QString *error)
{
    StandinConfig &config = *out;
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
    // Defaults are given as text and pass through the same checks as typed values. They replace
    // the initial values in StandinConfig, so a default changed there alone has no effect on the
    // command line.
    const QCommandLineOption portOption("port", "TCP port on 127.0.0.1 (0 = pick a free one).", "N",
                                        "0");
    const QCommandLineOption portFileOption("port-file", "Also write the port to FILE.", "FILE");
    const QCommandLineOption loginOption(
        "login", "Accepted account; repeatable. Split at the first ':'.", "USER:PASSWORD");
    const QCommandLineOption databaseOption(
        "database", "Existing database besides master; repeatable.", "NAME");
    // The names listed here are matched one by one further down; a new mode needs an entry in both
    // places and in FaultMode.
    const QCommandLineOption modeOption(
        "mode",
        "normal, hang, close-after-prelogin, garbage, tls-refused (a fatal TLS alert to "
        "the client's hello, as a server with no cipher in common sends), or the hostile "
        "flood (PRELOGIN answered with packets that never end the message), oversized (a "
        "4 MiB PRELOGIN answer), trickle (the login's answer a byte every 0.5 s) and "
        "silent-after-tls (nothing once the TLS handshake is done).",
        "MODE", "normal");
    const QCommandLineOption lifetimeOption("lifetime", "Exit by itself after SECONDS.", "SECONDS",
                                            "600");
    // This option and --instance have no default, so isSet() tells whether the Browser was asked
    // for at all.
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

    // parse() only reports a problem, whereas process() would print a message and end the program
    // itself. The first argument is taken as the program name and skipped.
    if (!parser.parse(arguments)) {
        return fail(error, parser.errorText());
    }
    // Help is settled before any value is checked, so --help together with a bad --port still
    // shows the help. An unknown option has already failed above.
    if (parser.isSet("help")) {
        config.helpText = parser.helpText();
        return true;
    }
    // No command takes bare words, so a value left without its option is reported instead of being
    // ignored.
    if (!parser.positionalArguments().isEmpty()) {
        return fail(error, "unexpected argument: " + parser.positionalArguments().first());
    }

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The range is tested on the wide value before narrowing: 70000 cast to quint16 would silently
    // become port 4464. A negative number already fails in toUInt.
    if (!ok || port > 65535) {
        return fail(error, "--port must be a number from 0 to 65535");
    }
    config.port = quint16(port);

    // The two flags differ exactly when one option was given without the other.
    if (parser.isSet(browserPortOption) != parser.isSet(instanceOption)) {
        return fail(error, "--browser-port and --instance go together");
    }
    if (parser.isSet(browserPortOption)) {
        const uint browserPort = parser.value(browserPortOption).toUInt(&ok);
        // Unlike --port, 0 is refused here, because a browserPort of 0 in the config means that no
        // Browser runs.
        if (!ok || browserPort == 0 || browserPort > 65535) {
            return fail(error, "--browser-port must be a number from 1 to 65535");
        }
        config.browserPort = quint16(browserPort);
        config.instanceName = parser.value(instanceOption);
        if (config.instanceName.isEmpty()) {
            return fail(error, "--instance needs a non-empty name");
        }
    }

    config.lifetimeSeconds = parser.value(lifetimeOption).toInt(&ok);
    // The upper limit also keeps the server's conversion to milliseconds within int: 86400 * 1000
    // is 86,400,000, well below 2,147,483,647.
    if (!ok || config.lifetimeSeconds <= 0 || config.lifetimeSeconds > 24 * 3600) {
        return fail(error, "--lifetime must be a number of seconds from 1 to 86400");
    }

    // Mode names are compared exactly, so Normal with a capital is an unknown mode.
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
    else if (mode == "flood")
        config.mode = FaultMode::Flood;
    else if (mode == "oversized")
        config.mode = FaultMode::Oversized;
    else if (mode == "trickle")
        config.mode = FaultMode::Trickle;
    else if (mode == "silent-after-tls")
        config.mode = FaultMode::SilentAfterTls;
    else {
        return fail(error, "unknown --mode: " + mode);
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
        return fail(error, "unknown --encrypt: " + encrypt);
    }
    // These numbers are compared by size when a login is negotiated, so a later version must have
    // a larger value. With 7.2 chosen, a client asking for 0x74000004 is brought down to
    // 0x72090002.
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
        return fail(error, "unknown --tds: " + tds);
    }
    config.tlsMax = parser.value(tlsMaxOption);
    if (config.tlsMax != "1.0" && config.tlsMax != "1.1" && config.tlsMax != "1.2") {
        return fail(error, "unknown --tls-max: " + config.tlsMax);
    }
    config.weakCertificate = parser.isSet(weakOption);
    // Both modes act on the TLS handshake, which never starts when encryption is not supported. As
    // not-sup is the default, --mode tls-refused on its own ends here; the test has to follow the
    // parsing of both options.
    if ((config.mode == FaultMode::TlsRefused || config.mode == FaultMode::SilentAfterTls) &&
        config.encryption == Encryption::NotSupported) {
        return fail(error, "--mode " + mode + " needs --encrypt off, on or req");
    }

    for (const QString &login : parser.values(loginOption)) {
        // Splitting at the first colon lets a password contain more of them: sa:a:b is user sa
        // with password a:b. The test below catches both a missing colon (-1) and an empty user
        // (0), while sa: passes with an empty password.
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        // The value itself is not echoed: it holds a password.
        if (colon <= 0) {
            return fail(error, "--login needs USER:PASSWORD with a non-empty user");
        }
        config.accounts.append({login.left(colon), login.mid(colon + 1)});
    }
    for (const QString &db : parser.values(databaseOption)) {
        // An empty name could never be found: findDatabase reads an empty request as master and
        // uses an empty result for "unknown".
        if (db.isEmpty()) {
            return fail(error, "--database needs a non-empty name");
        }
        config.databases.append(db);
    }
    // Both are empty when the option is absent, which means no port file and a log on stdout.
    config.portFile = parser.value(portFileOption);
    config.logFile = parser.value(logOption);
    return true;
}
