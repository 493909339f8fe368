// bench_lesson_switch SWITCHES CHROMIUM (see run.sh): lesson switches in the player's main
// window, the memory of the process tree over them, and the Chromium anchor.
//
// The lessons send their next command from their first frame, so the time from one lesson's
// command to the next lesson's is one switch: the old window closing, the dispatch, the next
// window taking a player, the loader reading and unshifting the file and the lesson's first
// frame running.
#include "player/Main.h"
#include "Chromium.h"
#include "HttpServer.h"
#include "ProcessTree.h"
#include "Stats.h"
#include "common/gui/StartUp.h"
#include "player/CjkFont.h"
#include "player/FlashPlayer.h"
#include "player/LessonPlayers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Warm-up: the first switches also wait for the players started with the menu.
constexpr int kWarmUpSwitches = 3;

struct TreeMemory
{
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
};

// This process and all its descendants (the web engine's processes).
TreeMemory treeMemory()
{
    const QList<qint64> tree = bench::processTree(getpid());
    return TreeMemory{bench::rssBytes(tree) / 1024, bench::pssBytes(tree) / 1024};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Milliseconds from navigation to the lesson's first command, as the page measured them.
double runAnchor(const QString &chromium, const QUrl &url, testsupport::HttpServer &server)
{
    const std::optional<bench::PageReport> report = bench::openUntilReport(
        chromium, {QStringLiteral("--window-size=1280,1024")}, url, server, "/done");
    if (!report)
        return -1;
    return QUrlQuery(QString::fromLatin1(report->query))
        .queryItemValue(QStringLiteral("ms"))
        .toDouble();
}

double anchorMedian(const QString &chromium, int runs)
{
    testsupport::HttpServer server(3600);
    if (!server.listen())
        return -1;
    auto serve = [&](const QByteArray &path, const QByteArray &body, const QByteArray &type) {
        testsupport::HttpServer::Response response;
        response.contentType = type;
        response.body = body;
        server.serve(path, response);
    };
    serve("/", readFile(QStringLiteral(VERADANE_ANCHOR_PAGE)), "text/html; charset=utf-8");
    serve("/lesson.swf", readFile(QStringLiteral(VERADANE_BENCH_LESSON_SWF)),
          "application/x-shockwave-flash");
    const QDir ruffle(QStringLiteral(VERADANE_RUFFLE_DIR));
    for (const QString &name : ruffle.entryList(QDir::Files)) {
        const QByteArray type = name.endsWith(QLatin1String(".wasm")) ? "application/wasm"
                                : name.endsWith(QLatin1String(".js")) ? "text/javascript"
                                                                      : "application/octet-stream";
        serve("/ruffle/" + name.toUtf8(), readFile(ruffle.filePath(name)), type);
    }
    const player::CjkFont font = player::findCjkFont();
    serve("/fonts/cjk", player::fontFace(font.file, font.index), "application/octet-stream");
    serve("/done", "", "text/plain");
    QUrl url = server.url(QStringLiteral("/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fontname"), font.fullName);
    url.setQuery(query);

    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = runAnchor(chromium, url, server);
        if (ms >= 0)
            times.append(ms);
    }
    return times.isEmpty() ? -1 : bench::percentile(times, 0.5);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SWITCHES CHROMIUM\n", argv[0]);
        return 2;
    }
    const int switches = qMax(50, atoi(argv[1]));
    const QString chromium = QString::fromLocal8Bit(argv[2]);

    gui::applyChromiumSandboxRule();
    player::FlashPlayer::registerScheme();
    QApplication app(argc, argv);

    player::FlashPlayer::Settings settings;
    settings.ruffleFolder = QStringLiteral(VERADANE_RUFFLE_DIR);
    player::TMain_Form window(QStringLiteral(VERADANE_BENCH_COURSE), player::TMain_Form::menuMovie,
                              settings);
    window.show();

    QElapsedTimer clock;
    clock.start();
    QList<qint64> commandNs;
    TreeMemory after20;
    TreeMemory afterAll;
    QMetaObject::Connection lessonCommands;
    QObject::connect(
        window.lessonPlayers(), &player::LessonPlayers::taken, [&](player::FlashPlayer *lesson) {
            QObject::disconnect(lessonCommands);
            lessonCommands = QObject::connect(lesson, &player::FlashPlayer::fsCommand, [&] {
                commandNs.append(clock.nsecsElapsed());
                const int done = int(commandNs.size()) - 1 - kWarmUpSwitches;
                if (done == 20)
                    after20 = treeMemory();
                if (done == switches) {
                    afterAll = treeMemory();
                    QCoreApplication::exit(0);
                }
            });
        });

    // Enter the course the way the menu does, once the menu and the lesson players run.
    QObject::connect(window.player(), &player::FlashPlayer::movieReady, [&] {
        QTimer::singleShot(3000, &window, [&] {
            window.flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group1"));
        });
    });
    QTimer::singleShot(30 * 60 * 1000, [] { QCoreApplication::exit(1); });
    const int status = app.exec();

    QList<double> switchMs;
    for (qsizetype i = kWarmUpSwitches + 1; i < commandNs.size(); ++i)
        switchMs.append((commandNs.at(i) - commandNs.at(i - 1)) / 1e6);
    if (status != 0 || switchMs.size() < switches) {
        std::fprintf(stderr, "only %d switches measured\n", int(switchMs.size()));
        return 1;
    }
    std::printf("lesson_switch_count %d switches\n", int(switchMs.size()));
    std::printf("lesson_switch_p50 %.0f ms\n", bench::percentile(switchMs, 0.50));
    std::printf("lesson_switch_p95 %.0f ms\n", bench::percentile(switchMs, 0.95));
    std::printf("lesson_switch_max %.0f ms\n", bench::percentile(switchMs, 1.0));
    std::printf("rss_after_20 %.0f MiB\n", after20.rssKiB / 1024.0);
    std::printf("rss_after_%d %.0f MiB\n", switches, afterAll.rssKiB / 1024.0);
    std::printf("rss_growth_%d %.1f %%\n", switches,
                100.0 * (afterAll.rssKiB - after20.rssKiB) / after20.rssKiB);
    std::printf("pss_growth_%d %.1f %%\n", switches,
                100.0 * (afterAll.pssKiB - after20.pssKiB) / after20.pssKiB);
    std::fflush(stdout);

    std::printf("anchor_lesson_open_p50 %.0f ms\n", anchorMedian(chromium, 5));
    return 0;
}
