// SPDX-License-Identifier: Apache-2.0
// Saves the setup's five keys to the config.ini given, alternating between two whole sets of
// values, until it is killed; it writes one byte to stdout after each save. Given a folder as
// well, it saves as Brennock does, config.ini and then the machine-wide store in that folder,
// which it removes before each save, so that every save is the store's first.
#include "setup/SetupSettings.h"

#include "common/IniFile.h"
#include "common/ServerSettings.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: ini_save_loop CONFIG.INI [STORE-FOLDER]\n", stderr);
        return 2;
    }
    if (argc == 3)
        qputenv("XDG_CONFIG_DIRS", argv[2]);
    QCoreApplication app(argc, argv);
    const QString config = QString::fromLocal8Bit(argv[1]);
    const QByteArray store =
        argc == 3 ? QByteArray(argv[2]) + "/morvat/registry.ini" : QByteArray();
    common::IniFile ini(config);
    for (unsigned round = 0;; ++round) {
        const QString n = QString::number(round % 2);
        QString error;
        const common::SetupEntries entries{"server" + n, QStringLiteral("学员") + n, "secret" + n,
                                           "db" + n, "10.0.0." + n};
        bool saved = false;
        if (store.isEmpty()) {
            saved = common::writeSetupSettings(ini, entries, &error);
        } else {
            ::unlink(store.constData());
            saved = setup::saveSetupEntries(config, entries, &error);
        }
        if (!saved) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (::write(STDOUT_FILENO, "s", 1) != 1)
            return 1;
    }
}
