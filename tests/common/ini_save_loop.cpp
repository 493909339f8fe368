// Saves the setup's five keys to the config.ini given, alternating between two whole sets of
// values, until it is killed; it writes one byte to stdout after each save.
#include "common/IniFile.h"
#include "common/ServerSettings.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: ini_save_loop CONFIG.INI\n", stderr);
        return 2;
    }
    common::IniFile ini(QString::fromLocal8Bit(argv[1]));
    for (unsigned round = 0;; ++round) {
        const QString n = QString::number(round % 2);
        QString error;
        const common::SetupEntries entries{"server" + n, QStringLiteral("学员") + n, "secret" + n,
                                           "db" + n, "10.0.0." + n};
        if (!common::writeSetupSettings(ini, entries, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (::write(STDOUT_FILENO, "s", 1) != 1)
            return 1;
    }
}
