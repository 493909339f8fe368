// SPDX-License-Identifier: Apache-2.0
// bench_shell_startup STAGE CHROMIUM RUNS: starts the installed shell in STAGE on a loopback
// copy of the demo application, and Debian's Chromium on the same page, RUNS times each.
// Both are timed from process start to the start page's load event, which the page reports
// by asking for ready.txt; nothing in the shell is changed for it.
#include "Chromium.h"
#include "ProcessTree.h"
#include "Stats.h"

#include "HttpServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

using testsupport::HttpServer;
using testsupport::StandIn;

namespace {
struct Sample
{
    // From just before the process is started to the first request for ready.txt.
    double ms = 0;
    // From the same start to the first request for /VX590/ itself, which leaves out most of the
    // page's own loading.
    double firstRequestMs = 0;
    // Proportional set size of the whole process tree, read once the page is ready.
    double mib = 0;
};

void serveDemo(HttpServer &server)
{
    const QDir web(QStringLiteral(VERADANE_DEMO_WEB));
    const std::pair<const char *, const char *> files[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"claim.html", "text/html; charset=utf-8"},
        {"style.css", "text/css"},
        {"ready.txt", "text/plain"},
    };
    for (const auto &[name, type] : files) {
        QFile file(web.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        HttpServer::Response r;
        r.contentType = type;
        r.body = file.readAll();
        server.serve(QByteArray("/VX590/") + name, r);
        // The start page is registered a second time under the bare directory, the address main
        // opens and the one measure takes as the first request.
        if (qstrcmp(name, "index.html") == 0)
            server.serve("/VX590/", r);
    }
}

// Starts the program, waits for the page's ready mark, measures, and ends the whole tree.
std::optional<Sample> measure(HttpServer &server, const QString &program, const QStringList &args)
{
    QEventLoop loop;
    bool ready = false;
    QElapsedTimer clock;
    qint64 readyAt = 0;
    qint64 firstRequestAt = -1;
    auto connection =
        QObject::connect(&server, &HttpServer::requestReceived, [&](const HttpServer::Request &r) {
            if (firstRequestAt < 0 && r.path == "/VX590/")
                firstRequestAt = clock.nsecsElapsed();
            // A later request for the mark must not move the time already taken.
            if (r.path == "/VX590/ready.txt" && !ready) {
                readyAt = clock.nsecsElapsed();
                ready = true;
                loop.quit();
            }
        });
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    // Started before the process, so the cost of launching it is part of both times.
    clock.start();
    process.start(program, args);
    // The timer is bound to loop, so one left over from this run goes away with it and cannot cut
    // a later run short.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // A program that exits before the page is ready ends the wait here instead of using up the
    // minute.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The handler holds references to locals of this call while the server lives on, so it must be
    // gone before the function returns.
    QObject::disconnect(connection);

    std::optional<Sample> sample;
    if (ready) {
        // The tree has to be listed before the kill: once the parent is dead its children get
        // another parent and can no longer be found from its pid.
        const QList<qint64> tree = bench::processTree(process.processId());
        sample =
            Sample{readyAt / 1e6, firstRequestAt / 1e6, bench::pssBytes(tree) / (1024.0 * 1024.0)};
        process.kill();
        process.waitForFinished(5000);
        // kill ends just the main process. Its helpers get up to ten seconds to go, so that they
        // do not take CPU time or memory from the next run.
        const QDeadlineTimer gone(10000);
        while (bench::anyAlive(tree) && !gone.hasExpired())
            QThread::msleep(20);
    } else {
        std::fprintf(stderr, "%s did not load the page\n", qPrintable(program));
        process.kill();
        process.waitForFinished(5000);
    }
    return sample;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: bench_shell_startup STAGE CHROMIUM RUNS\n");
        return 2;
    }
    const QDir stage(args.at(1));
    const QString chromium = args.at(2);
    // toInt gives 0 for text that is no number, which becomes one run here.
    const int runs = std::max(1, args.at(3).toInt());
    // The shell keeps its browser profile between runs, as for a student; here, in a folder
    // of the bench's own, warm after the untimed round.
    QTemporaryDir dataHome;
    if (!dataHome.isValid())
        qFatal("cannot make a temporary folder");
    // Set before any program is launched, because child processes inherit the environment as it is
    // when they start.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));

    StandIn standIn;
    if (!standIn.isRunning())
        qFatal("the TDS stand-in did not start");
    HttpServer server(3600);
    serveDemo(server);
    // Comes before the config is written, since ComID there is the port the server listens on.
    if (!server.listen())
        qFatal("cannot listen on loopback");

    QFile config(stage.filePath(QStringLiteral("config.ini")));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(config.fileName()));
    // The product name is Chinese text, so the whole file is encoded as GB18030 rather than
    // written as UTF-8.
    QStringEncoder gb("GB18030");
    config.write(
        gb.encode(QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=sa\r\n"
                                 "UserPassword=secret\r\nDataBase=CarInsuranceAdjustment\r\n"
                                 "InsuranceIP=127.0.0.1\r\nComID=%2\r\n"
                                 "[Product]\r\nName=车险查勘定损实训\r\n")
                      .arg(standIn.serverName())
                      .arg(server.port())));
    // Flushes the text to disk before the shell starts and reads it.
    config.close();

    const QString shell = stage.filePath(QStringLiteral("VX590"));
    const QString page = server.url(QStringLiteral("/VX590/")).toString();
    QList<double> shellMs, shellRequestMs, shellMib, anchorMs, anchorRequestMs, anchorMib;
    // One untimed round first, so both start from a warm disk cache.
    for (int i = -1; i < runs; ++i) {
        const std::optional<Sample> s = measure(server, shell, {});
        // Chromium gets a new profile in each round, while the shell goes on using the one under
        // XDG_DATA_HOME.
        QTemporaryDir profile;
        const std::optional<Sample> a =
            measure(server, chromium, bench::chromiumArguments(profile.path()) << page);
        if (!s || !a)
            return 1;
        // Drops round -1: with RUNS 5, six rounds run and five are counted. A failure in that
        // first round still ends the bench, as the check above comes first.
        if (i < 0)
            continue;
        shellMs << s->ms;
        shellRequestMs << s->firstRequestMs;
        anchorRequestMs << a->firstRequestMs;
        shellMib << s->mib;
        anchorMs << a->ms;
        anchorMib << a->mib;
    }

    const double shellP50 = bench::median(shellMs);
    const double anchorP50 = bench::median(anchorMs);
    std::printf("shell_startup_p50 %.0f ms\n", shellP50);
    std::printf("shell_first_request_p50 %.0f ms\n", bench::median(shellRequestMs));
    std::printf("shell_memory %.0f MiB\n", bench::median(shellMib));
    std::printf("anchor_page_p50 %.0f ms\n", anchorP50);
    std::printf("anchor_first_request_p50 %.0f ms\n", bench::median(anchorRequestMs));
    std::printf("anchor_memory %.0f MiB\n", bench::median(anchorMib));
    // Above 1 the shell is the slower one: 1500 ms against 1000 ms prints 1.50.
    std::printf("shell_startup_ratio %.2f\n", shellP50 / anchorP50);
    return 0;
}
