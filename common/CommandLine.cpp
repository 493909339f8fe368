// SPDX-License-Identifier: Apache-2.0
#include "CommandLine.h"

#include "DM.h"
#include "Messages.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace common {

namespace {

// Turns a program's arguments into either an exit status or the decision to start.
// handleCommandLine decodes argv, has parseCommandLine fill a CommandLine, then prints its text or
// hands over to runCheck; an empty return tells the caller to go on. Requested output goes to
// standard output and complaints to standard error, with status 2 for a wrong command line and 1
// for a failed check.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

bool parseCommandLine(const QStringList &arguments, const QString &program,
                      const QString &description, bool withCheck, CommandLine *line, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Checks the database login as a start does, opens no window, prints one "
                       "line and exits with status 0, or 1 when the check fails."));
    parser.addOption(help);
    parser.addOption(version);
    // When the option is not added, the parser treats --check as unknown, so a program without a
    // check policy ends with status 2.
    if (withCheck)
        parser.addOption(check);

    *line = CommandLine();
    // parse() only reports a wrong option, where process() would print and end the program itself.
    if (!parser.parse(arguments))
        return fail(error, program + QStringLiteral(": ") + parser.errorText());
    if (!parser.positionalArguments().isEmpty()) {
        return fail(error, program + QStringLiteral(": unexpected argument: ") +
                               parser.positionalArguments().constFirst());
    }
    // Help wins over version and version over check, so "--check --help" just prints the help.
    // With none of them set, action keeps the Run it was reset to.
    if (parser.isSet(help)) {
        line->action = CommandLine::Action::Help;
        // Without an application object the parser does not know the program's name.
        line->text = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
    } else if (parser.isSet(version)) {
        line->action = CommandLine::Action::Version;
        line->text = program + QLatin1Char(' ') + QStringLiteral(VERADANE_VERSION);
    } else if (withCheck && parser.isSet(check)) {
        line->action = CommandLine::Action::Check;
    }
    return true;
}

int runCheck(const ReaderPolicy &policy)
{
    // QCoreApplication refers to argc and argv for as long as it lives, so they are declared ahead
    // of it.
    int argc = 1;
    char name[] = "check";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Declared after app and so destroyed before it: the connections are removed while the
    // application object still exists.
    TDM_Form dm(policy, applicationFolder());
    if (!dm.configNotice().isEmpty())
        printLine(stderr, dm.configNotice());
    QString error, detail;
    if (!dm.OpenDatabases(&error, &detail)) {
        // A silent failure has set no error text; printing it would give a blank line, so the
        // status alone tells.
        if (dm.failedSilently())
            return 1;
        printLine(stderr, error);
        if (!detail.isEmpty())
            printLine(stderr, detail);
        return 1;
    }
    printLine(stdout, QStringLiteral("ok: master and %1 on %2 (%3)")
                          .arg(dm.settings().DataBase, dm.login().endpoint,
                               messages::loginSummary(dm.login())));
    return 0;
}

std::optional<int> handleCommandLine(int argc, char *argv[], const QString &program,
                                     const QString &description,
                                     const std::optional<ReaderPolicy> &checkPolicy)
{
    QStringList arguments;
    // argv[0] stays in the list because the parser skips the first element as the program's name.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CommandLine line;
    QString error;
    if (!parseCommandLine(arguments, program, description, checkPolicy.has_value(), &line,
                          &error)) {
        printLine(stderr, error);
        return 2;
    }
    switch (line.action) {
    case CommandLine::Action::Run:
        return std::nullopt;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        // The version line carries no newline of its own; a text already ending in one gets no
        // second.
        if (!line.text.endsWith(QLatin1Char('\n')))
            std::fputs("\n", stdout);
        return 0;
    case CommandLine::Action::Check:
        // The policy is present here: Check is chosen only when withCheck was true, which is
        // checkPolicy.has_value().
        return runCheck(*checkPolicy);
    }
    return std::nullopt;
}

} // namespace common
