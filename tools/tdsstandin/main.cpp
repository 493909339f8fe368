// SPDX-License-Identifier: Apache-2.0
#include "StandinConfig.h"
#include "StandinServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only write() is async-signal-safe; the event loop does the actual quitting.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

bool installSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp,
                     [] { QCoreApplication::exit(0); });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A client vanishing mid-write must not kill the server.
    std::signal(SIGPIPE, SIG_IGN);

    StandinConfig config;
    QString error;
    if (!parseStandinCommandLine(QCoreApplication::arguments(), &config, &error)) {
        std::fprintf(stderr, "tds_standin: %s\n", qPrintable(error));
        return 2;
    }
    if (!config.helpText.isEmpty()) {
        std::fputs(qPrintable(config.helpText), stdout);
        return 0;
    }
    if (!installSignalHandlers())
        return 1;

    StandinServer server(config);
    if (!server.start())
        return 1;
    return app.exec();
}
