#include "CommandLine.h"

#include "DM.h"
#include "Messages.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace common {

namespace {

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, const QString &program,
                             const QString &description, bool withCheck)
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
    if (withCheck)
        parser.addOption(check);

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Error;
        line.text = program + QStringLiteral(": ") + parser.errorText();
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.text = program + QStringLiteral(": unexpected argument: ") +
                    parser.positionalArguments().constFirst();
        return line;
    }
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        // Without an application object the parser does not know the program's name.
        line.text = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = program + QLatin1Char(' ') + QStringLiteral(VERADANE_VERSION);
    } else if (withCheck && parser.isSet(check)) {
        line.action = CommandLine::Action::Check;
    }
    return line;
}

int runCheck(Reader reader)
{
    int argc = 1;
    char name[] = "check";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TDM_Form dm(reader, applicationFolder());
    if (!dm.configNotice().isEmpty())
        printLine(stderr, dm.configNotice());
    QString error, detail;
    if (!dm.OpenDatabases(&error, &detail)) {
        if (!error.isEmpty())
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
                                     const QString &description, std::optional<Reader> checkReader)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine line =
        parseCommandLine(arguments, program, description, checkReader.has_value());
    switch (line.action) {
    case CommandLine::Action::Run:
        return std::nullopt;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        if (!line.text.endsWith(QLatin1Char('\n')))
            std::fputs("\n", stdout);
        return 0;
    case CommandLine::Action::Error:
        printLine(stderr, line.text);
        return 2;
    case CommandLine::Action::Check:
        return runCheck(*checkReader);
    }
    return std::nullopt;
}

} // namespace common
