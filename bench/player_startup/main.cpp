// SPDX-License-Identifier: Apache-2.0
// bench_player_startup STAGE STANDIN CHROMIUM RUNS (see run.sh): start-up of the installed
// player until the menu movie's first frame has run, its memory, and the Chromium anchor.
//
// The player is watched from outside, as a user sees it: the bench reads the X screen until
// the banner and the gold bar that the menu's first-frame script draws are on it. The anchor
// page reports through its loopback server once the same pixels are on Ruffle's canvas. On
// the way, where the banner goes: the first frame of the player's that is not white, and how
// long that point was white before the menu.
#include "Chromium.h"
#include "HttpServer.h"
#include "MenuScreen.h"
#include "ProcessTree.h"
#include "Stats.h"
#include "XScreen.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

namespace {

// The bare screen's colour, set before the runs: Xvfb's woven root is white at every other
// pixel, where a white frame of the player's could not be told from it.
constexpr QRgb kBareScreen = 0x204020;
constexpr QRgb kWhite = 0xFFFFFF;

struct PlayerRun
{
    double startupMs = -1;
    double memoryMiB = -1;
    double firstFrameMs = -1; // the first of the player's frames that is not white
    double whiteMs = 0;       // how long the stage's top left was white before the menu
};

PlayerRun runPlayer(const QString &program, QScreen *screen)
{
    PlayerRun run;
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    player.start(program, {});
    if (!player.waitForStarted())
        return run;
    double last = 0;
    while (timer.elapsed() < 60000 && player.state() == QProcess::Running) {
        QRgb banner = kBareScreen;
        const bool drawn = bench::menuDrawn(screen, &banner);
        const double now = timer.nsecsElapsed() / 1e6;
        if (banner == kWhite)
            run.whiteMs += now - last;
        else if (run.firstFrameMs < 0 && banner != kBareScreen)
            run.firstFrameMs = now;
        last = now;
        if (drawn) {
            run.startupMs = now;
            break;
        }
        QThread::usleep(2000);
    }
    if (run.startupMs >= 0) {
        QThread::msleep(1500); // let the menu settle before reading the memory
        run.memoryMiB = bench::pssBytes(bench::processTree(player.processId())) / (1024.0 * 1024.0);
        testsupport::clickAt(
            testsupport::stageToScreen({512, 572}, screen->geometry().size())); // "退出"
    }
    if (!player.waitForFinished(15000)) {
        player.kill();
        player.waitForFinished(5000);
        run.startupMs = -1;
    }
    return run;
}

double runAnchor(const QString &chromium, const QUrl &url, testsupport::HttpServer &server,
                 QByteArray *how)
{
    const std::optional<bench::PageReport> report = bench::openUntilReport(
        chromium,
        {QStringLiteral("--autoplay-policy=no-user-gesture-required"), bench::windowSizeArgument()},
        url, server, "/done");
    if (!report)
        return -1;
    *how = report->query;
    return report->elapsedMs;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s STAGE STANDIN CHROMIUM RUNS\n", argv[0]);
        return 2;
    }
    const QString stage = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString standInProgram = QString::fromLocal8Bit(argv[2]);
    const QString chromium = QString::fromLocal8Bit(argv[3]);
    const int runs = std::max(5, QString::fromLocal8Bit(argv[4]).toInt());
    QScreen *screen = QGuiApplication::primaryScreen();

    QTemporaryDir work;
    QProcess standIn;
    standIn.start(standInProgram,
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                   work.filePath(QStringLiteral("port")), QStringLiteral("--login"),
                   QStringLiteral("sa:bench"), QStringLiteral("--database"),
                   QStringLiteral("TovrelDemo"), QStringLiteral("--lifetime"),
                   QStringLiteral("3600"), QStringLiteral("--log"),
                   work.filePath(QStringLiteral("standin.log"))});
    QByteArray port;
    for (int i = 0; i < 200 && port.isEmpty(); ++i) {
        QThread::msleep(25);
        port = readFile(work.filePath(QStringLiteral("port"))).trimmed();
    }
    if (port.isEmpty()) {
        std::fprintf(stderr, "the TDS stand-in did not start\n");
        return 1;
    }
    QFile config(stage + QStringLiteral("config.ini"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    config.write("[Server]\r\nServerName=127.0.0.1," + port +
                 "\r\nUserName=sa\r\nUserPassword=bench\r\nDataBase=TovrelDemo\r\n");
    config.close();

    QProcess::execute(QStringLiteral("xsetroot"),
                      {QStringLiteral("-solid"), QColor(kBareScreen).name()});
    QList<double> startups;
    QList<double> memories;
    QList<double> firstFrames;
    QList<double> whites;
    for (int i = 0; i < runs; ++i) {
        const PlayerRun run = runPlayer(stage + QStringLiteral("VX590_Theory"), screen);
        if (run.startupMs < 0) {
            std::fprintf(stderr, "run %d: the menu did not appear\n", i + 1);
            return 1;
        }
        startups.append(run.startupMs);
        memories.append(run.memoryMiB);
        firstFrames.append(run.firstFrameMs);
        whites.append(run.whiteMs);
        std::fprintf(
            stderr,
            "player run %d: %.0f ms, %.0f MiB, first frame not white %.0f ms, white %.0f ms\n",
            i + 1, run.startupMs, run.memoryMiB, run.firstFrameMs, run.whiteMs);
    }

    // The anchor gets the same Ruffle files, movie and font over loopback HTTP.
    testsupport::HttpServer server(3600);
    if (!server.listen())
        return 1;
    const QUrl url = bench::serveMenuAnchor(server, QStringLiteral(VERADANE_ANCHOR_PAGE),
                                            QStringLiteral(VERADANE_MENU_SWF), stage);

    // As any web site gets it (Ruffle picks WebGL, here SwiftShader's), and on Ruffle's
    // plain canvas renderer, which the player uses where QtWebEngine has no WebGL.
    auto runAnchors = [&](const QString &renderer, QList<double> *times) {
        QUrl page = url;
        QUrlQuery query(page);
        if (!renderer.isEmpty())
            query.addQueryItem(QStringLiteral("renderer"), renderer);
        page.setQuery(query);
        for (int i = 0; i < runs; ++i) {
            QByteArray how;
            const double ms = runAnchor(chromium, page, server, &how);
            if (ms < 0) {
                std::fprintf(stderr, "anchor run %d: no report from the page\n", i + 1);
                return false;
            }
            times->append(ms);
            std::fprintf(stderr, "anchor%s run %d: %.0f ms (%s)\n",
                         renderer.isEmpty() ? "" : " on canvas", i + 1, ms, how.constData());
        }
        return true;
    };
    QList<double> anchors;
    QList<double> canvasAnchors;
    if (!runAnchors(QString(), &anchors) || !runAnchors(QStringLiteral("canvas"), &canvasAnchors))
        return 1;

    standIn.terminate();
    standIn.waitForFinished(5000);

    const double ours = bench::median(startups);
    const double anchor = bench::median(anchors);
    std::printf("player_startup_p50 %.0f ms\n", ours);
    std::printf("player_memory %.0f MiB\n", bench::median(memories));
    std::printf("player_first_frame_p50 %.0f ms\n", bench::median(firstFrames));
    std::printf("player_white_max %.0f ms\n", *std::max_element(whites.begin(), whites.end()));
    std::printf("anchor_startup_p50 %.0f ms\n", anchor);
    std::printf("startup_ratio %.2f\n", ours / anchor);
    std::printf("anchor_canvas_startup_p50 %.0f ms\n", bench::median(canvasAnchors));
    std::printf("startup_ratio_canvas %.2f\n", ours / bench::median(canvasAnchors));
    return 0;
}
