// SPDX-License-Identifier: Apache-2.0
// bench_lesson_switch b2b|dwell [--switches N] [--lesson-size MB] [--order course|skip]
// [--no-prepare] [--memory-every N] [--memory-log FILE], or bench_lesson_switch anchor CHROMIUM
// (see run.sh): lesson switches in the player's main window, the memory of the process tree over
// them, and the Chromium anchor. --lesson-size makes every lesson a movie of about MB MiB, its
// first frame holding that much binary data, as a lesson with big pictures would. --order skip
// puts in each lesson's file the lesson after it, so that every lesson asks for the one after
// the next and never for the one that the waiting loader prepared; --no-prepare has the waiting
// loaders prepare nothing. The tree's memory is sampled every N
// switches (10) from the 20th on (MemoryTrend.h); --memory-log writes each sample of each
// process to FILE.
//
// One switch runs from a lesson's next command to the next lesson's first frame: the old
// window closing, the dispatch, the next window taking a player, the loader reading and
// unshifting the file and the lesson's first frame running. In b2b the lessons send their next
// command from their first frame, so one switch follows the other at once. In dwell they mark
// their first frame with a command that no window acts on and send their next command a while
// later, as a student reads; the switch ends at the mark, so the wait is not part of it.
#include "player/Main.h"
#include "Chromium.h"
#include "HttpServer.h"
#include "MemoryTrend.h"
#include "ProcessTree.h"
#include "Stats.h"
#include "course/LessonFile.h"
#include "course/LessonTable.h"
#include "gui/StartUp.h"
#include "player/AC_1.h"
#include "player/LessonPlayers.h"
#include "player/flash/CjkFont.h"
#include "player/flash/FlashPlayer.h"
#include "webengine/FlashStartUp.h"
#include "webengine/SceneGraph.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <zlib.h>

namespace {

// Warm-up: the first switches also wait for the players started with the menu.
constexpr int kWarmUpSwitches = 3;
// A switch or a hold that takes longer is a stall: it is counted, and the bench sends the
// stalled lesson's command itself to go on. A switch may wait up to 15 s for its loader
// (FlashPlayer::Settings::callTimeoutMs) and still end; a held lesson stalls when its command
// has not come 5 s after its first frame, a hold of 800 ms running six times slow or not at
// all. After stalls in more than a tenth of the switches the bench stops.
constexpr int kStallMs = 20000;
constexpr int kHoldStallMs = 5000;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Milliseconds from navigation to the lesson's first command, as the page measured them.
double runAnchor(const QString &chromium, const QUrl &url, testsupport::HttpServer &server)
{
    const std::optional<bench::PageReport> report =
        bench::openUntilReport(chromium, {bench::windowSizeArgument()}, url, server, "/done");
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
    serve("/ruffle-config.js", readFile(QStringLiteral(VERADANE_RUFFLE_CONFIG)), "text/javascript");
    serve("/lesson.swf", readFile(QStringLiteral(VERADANE_BENCH_LESSON_SWF)),
          "application/x-shockwave-flash");
    const QDir ruffle(QStringLiteral(VERADANE_RUFFLE_DIR));
    for (const QString &name : ruffle.entryList(QDir::Files)) {
        const QByteArray type = name.endsWith(QLatin1String(".wasm")) ? "application/wasm"
                                : name.endsWith(QLatin1String(".js")) ? "text/javascript"
                                                                      : "application/octet-stream";
        serve("/ruffle/" + name.toUtf8(), readFile(ruffle.filePath(name)), type);
    }
    // The player's own face, so that the anchor reads and keeps what the player does.
    const player::CjkFont &font = player::playerCjkFont();
    serve("/fonts/cjk", player::sharedFontFace(font.file, font.index), "application/octet-stream");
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

QByteArray inflated(const QByteArray &body, quint32 length)
{
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    uLongf outLength = length;
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &outLength,
                   reinterpret_cast<const Bytef *>(body.constData()), uLong(body.size())) != Z_OK)
        return {};
    out.resize(qsizetype(outLength));
    return out;
}

void putU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// The movie, uncompressed, with a DefineBinaryData tag of megabytes MiB before its first
// ShowFrame; empty when it is no movie this can read.
QByteArray padded(const QByteArray &movie, int megabytes)
{
    if (movie.size() < 9 || (!movie.startsWith("FWS") && !movie.startsWith("CWS")))
        return {};
    const quint32 length = quint8(movie[4]) | quint8(movie[5]) << 8 | quint8(movie[6]) << 16 |
                           quint32(quint8(movie[7])) << 24;
    QByteArray body = movie.startsWith("CWS") ? inflated(movie.mid(8), length - 8) : movie.mid(8);
    if (body.isEmpty())
        return {};
    const int rectBits = 5 + 4 * (quint8(body[0]) >> 3);
    qsizetype at = (rectBits + 7) / 8 + 4;
    while (at + 2 <= body.size()) {
        const int header = quint8(body[at]) | quint8(body[at + 1]) << 8;
        const int code = header >> 6;
        qsizetype size = header & 0x3F;
        qsizetype next = at + 2;
        if (size == 0x3F) {
            if (next + 4 > body.size())
                return {};
            size = qsizetype(quint8(body[next]) | quint8(body[next + 1]) << 8 |
                             quint8(body[next + 2]) << 16 | quint32(quint8(body[next + 3])) << 24);
            next += 4;
        }
        if (code == 1 || code == 0)
            break;
        at = next + size;
    }
    if (at + 2 > body.size())
        return {};
    const quint32 data = quint32(megabytes) * 1024 * 1024;
    QByteArray tag(2 + 4 + 2 + 4, '\0');
    tag[0] = char((87 << 6 | 0x3F) & 0xFF);
    tag[1] = char((87 << 6 | 0x3F) >> 8);
    putU32(tag, 2, data + 6);
    tag[6] = char(0xF0); // a character id that the lesson does not use
    tag[7] = char(0xFF);
    QByteArray filler(qsizetype(data), Qt::Uninitialized);
    quint32 state = 2463534242u; // not all zeros, as pictures are not
    for (qsizetype i = 0; i < filler.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        filler[i] = char(state);
    }
    body.insert(at, tag + filler);
    QByteArray out = "FWS" + movie.mid(3, 5) + body;
    putU32(out, 4, quint32(out.size()));
    return out;
}

// A copy of course (its BAK folder) in dir with every lesson padded to about megabytes MiB
// (none: as it is); skip: each lesson's file holding the course's next lesson.
bool writeCourse(const QString &course, const QString &dir, int megabytes, bool skip)
{
    if (!QDir().mkpath(dir + QStringLiteral("/BAK")))
        return false;
    for (const int code : lessons::lessonCodes()) {
        const QString name = lessons::lessonFilePath(code);
        const QString source = skip ? player::LessonPlayers::lessonAfter(name) : name;
        QByteArray movie = lessons::unshiftLesson(readFile(course + source));
        if (megabytes > 0)
            movie = padded(movie, megabytes);
        QFile out(dir + QLatin1Char('/') + name);
        if (movie.isEmpty() || !out.open(QIODevice::WriteOnly) ||
            out.write(lessons::shiftLesson(movie)) != movie.size())
            return false;
    }
    return true;
}

struct Figures
{
    QList<double> switchMs;
    QList<double> holdMs; // from a lesson's first frame to its next command (dwell)
    // Each switch's part until the next window took its player, and whether that player's
    // loader was ready then.
    QList<double> takeMs;
    int takenReady = 0;
    int takenPrepared = 0; // the lesson asked for was the one its loader had read
    int stalls = 0;
    bool completed = false;
    // Told of each switch measured.
    bench::MemoryTrend *memory = nullptr;
};

// Follows the lessons' commands through the window that lessonPlayers() hands each lesson.
class SwitchRun
{
public:
    SwitchRun(player::TMain_Form &window, bool marked, int switches)
        : m_players(window.lessonPlayers()), m_marked(marked), m_switches(switches),
          m_maxStalls(qMax(3, switches / 10))
    {
        m_clock.start();
        m_watchdog.setSingleShot(true);
        m_watchdog.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] { stalled(); });
        QObject::connect(window.lessonPlayers(), &player::LessonPlayers::taken,
                         [this](player::FlashPlayer *lesson) { taken(lesson); });
        // The course is entered 3 s after the menu runs; the menu's start is bounded as well.
        m_watchdog.start(kStallMs + 3000);
    }

    Figures figures;

private:
    void taken(player::FlashPlayer *lesson)
    {
        QObject::disconnect(m_commands);
        m_lesson = lesson;
        m_takenReady = lesson->isMovieReady();
        m_takenPrepared = m_players->takenPrepared();
        m_takenNs = m_clock.nsecsElapsed();
        m_lessonShown = false;
        m_lessonDone = false;
        m_commands = QObject::connect(
            lesson, &player::FlashPlayer::fsCommand, [this](const QString &command) {
                // The loader's own reports are not the lesson's.
                if (command == player::TAC_1_Form::lessonShownCommand ||
                    command == player::LessonPlayers::preparedCommand ||
                    command == player::LessonPlayers::prepareFailedCommand)
                    return;
                if (!m_marked) {
                    shown();
                    next();
                } else if (command == QLatin1String("FirstFrame")) {
                    shown();
                } else {
                    next();
                }
            });
        m_watchdog.start(kStallMs);
    }

    void shown()
    {
        if (m_lessonShown || m_finished)
            return;
        m_lessonShown = true;
        m_shownNs = m_clock.nsecsElapsed();
        if (m_nexts > kWarmUpSwitches)
            addSwitch(m_shownNs);
        m_watchdog.start(kHoldStallMs);
    }

    void next()
    {
        if (m_lessonDone || m_finished)
            return;
        m_lessonDone = true;
        m_nextNs = m_clock.nsecsElapsed();
        if (m_marked && m_lessonShown && m_nexts > kWarmUpSwitches)
            figures.holdMs.append((m_nextNs - m_shownNs) / 1e6);
        ++m_nexts;
        m_watchdog.start(kStallMs);
    }

    void addSwitch(qint64 endNs)
    {
        figures.switchMs.append((endNs - m_nextNs) / 1e6);
        figures.takeMs.append((m_takenNs - m_nextNs) / 1e6);
        figures.takenReady += m_takenReady ? 1 : 0;
        figures.takenPrepared += m_takenPrepared ? 1 : 0;
        if (figures.memory)
            figures.memory->switched(int(figures.switchMs.size()));
        if (figures.switchMs.size() == m_switches) {
            figures.completed = true;
            finish();
        }
    }

    // A lesson that never showed, or never sent its command.
    void stalled()
    {
        if (m_finished)
            return;
        ++figures.stalls;
        const bool waitingForShow = m_lessonDone || !m_lessonShown;
        if (waitingForShow && m_nexts > kWarmUpSwitches)
            addSwitch(m_clock.nsecsElapsed()); // longer than any it ended, its true rank
        if (m_finished)
            return;
        // Only a window that has taken its player can be moved on.
        if (figures.stalls > m_maxStalls || !m_lesson || m_lessonDone) {
            std::fprintf(
                stderr, "stall %d after %d commands, %s; stopping\n", figures.stalls, m_nexts,
                !m_lesson || m_lessonDone ? "no lesson window took a player" : "too many stalls");
            finish();
            return;
        }
        std::fprintf(stderr,
                     "stall %d after %d commands, %s (its loader %s when taken); sending the "
                     "lesson's command\n",
                     figures.stalls, m_nexts,
                     m_lessonShown ? "the lesson shown" : "the lesson's player taken",
                     m_takenReady ? "ready" : "not ready");
        QObject::disconnect(m_commands);
        m_lessonShown = true;
        m_lessonDone = true;
        m_nextNs = m_clock.nsecsElapsed();
        ++m_nexts;
        m_watchdog.start(kStallMs);
        emit m_lesson->fsCommand(QStringLiteral("Group"), QStringLiteral("Group1"));
    }

    void finish()
    {
        m_finished = true;
        m_watchdog.stop();
        QCoreApplication::exit(0);
    }

    player::LessonPlayers *m_players;
    const bool m_marked;
    const int m_switches;
    const int m_maxStalls;
    QElapsedTimer m_clock;
    QTimer m_watchdog;
    QPointer<player::FlashPlayer> m_lesson;
    QMetaObject::Connection m_commands;
    bool m_takenReady = false;
    bool m_takenPrepared = false;
    qint64 m_takenNs = 0;
    bool m_lessonShown = false;
    bool m_lessonDone = false;
    bool m_finished = false;
    int m_nexts = 0;
    qint64 m_shownNs = 0;
    qint64 m_nextNs = 0;
};

void printFigures(const Figures &figures, bool dwell, int lessonMiB)
{
    const char *name = dwell ? "lesson_switch_dwell" : "lesson_switch";
    const char *memory = dwell ? "dwell_" : "";
    if (lessonMiB > 0)
        std::printf("%s_lesson_size %d MiB\n", name, lessonMiB);
    std::printf("%s_count %d switches\n", name, int(figures.switchMs.size()));
    std::printf("%s_stalls %d stalls\n", name, figures.stalls);
    std::printf("%s_p50 %.0f ms\n", name, bench::percentile(figures.switchMs, 0.50));
    std::printf("%s_p95 %.0f ms\n", name, bench::percentile(figures.switchMs, 0.95));
    std::printf("%s_max %.0f ms\n", name, bench::percentile(figures.switchMs, 1.0));
    std::printf("%s_take_p50 %.0f ms\n", name, bench::percentile(figures.takeMs, 0.50));
    std::printf("%s_taken_ready %d switches\n", name, figures.takenReady);
    std::printf("%s_taken_prepared %d switches\n", name, figures.takenPrepared);
    if (dwell)
        std::printf("%s_hold_p50 %.0f ms\n", name, bench::percentile(figures.holdMs, 0.50));
    std::fflush(stdout);
    if (figures.memory)
        figures.memory->print(stdout, memory);
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    int switches = 200;
    int lessonMiB = 0;
    int memoryEvery = 10;
    QString memoryLog;
    bool skip = false;
    bool prepareNext = true;
    bool usage = argc < 2 || (mode != "b2b" && mode != "dwell" && mode != "anchor") ||
                 (mode == "anchor" && argc < 3);
    for (int i = 2; mode != "anchor" && i < argc && !usage; i += 2) {
        const QByteArray option(argv[i]);
        const int value = i + 1 < argc ? atoi(argv[i + 1]) : 0;
        const QByteArray text = i + 1 < argc ? QByteArray(argv[i + 1]) : QByteArray();
        if (option == "--no-prepare") {
            prepareNext = false;
            --i;
        } else if (option == "--order" && (text == "course" || text == "skip"))
            skip = text == "skip";
        else if (option == "--switches" && value > 20)
            switches = value;
        else if (option == "--lesson-size" && value > 0)
            lessonMiB = value;
        else if (option == "--memory-every" && value > 0)
            memoryEvery = value;
        else if (option == "--memory-log" && i + 1 < argc)
            memoryLog = QString::fromLocal8Bit(argv[i + 1]);
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr,
                     "usage: %s b2b|dwell [--switches N (over 20; 200)] [--lesson-size MB] "
                     "[--order course|skip] [--no-prepare] [--memory-every N (10)] "
                     "[--memory-log FILE], or %s anchor CHROMIUM\n",
                     argv[0], argv[0]);
        return 2;
    }
    // As the player starts: the same flags, scheme and scene graph backend.
    webengine::initializePlayers();
    webengine::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    if (mode == "anchor") {
        std::printf("anchor_lesson_open_p50 %.0f ms\n",
                    anchorMedian(QString::fromLocal8Bit(argv[2]), 5));
        return 0;
    }
    const bool dwell = mode == "dwell";
    QString course =
        dwell ? QStringLiteral(VERADANE_BENCH_DWELL_COURSE) : QStringLiteral(VERADANE_BENCH_COURSE);
    QTemporaryDir paddedCourse;
    if (lessonMiB > 0 || skip) {
        if (!writeCourse(course, paddedCourse.path(), lessonMiB, skip)) {
            std::fprintf(stderr, "cannot write lessons of %d MiB in %s\n", lessonMiB,
                         qPrintable(paddedCourse.path()));
            return 1;
        }
        course = paddedCourse.path() + QLatin1Char('/');
    }

    player::FlashPlayer::Settings settings;
    settings.ruffleFolder = QStringLiteral(VERADANE_RUFFLE_DIR);
    player::TMain_Form window(course, player::TMain_Form::menuMovie, settings);
    window.lessonPlayers()->setPrepareNext(prepareNext);
    window.show();
    SwitchRun run(window, dwell, switches);
    bench::MemoryTrend memory(switches, memoryEvery);
    run.figures.memory = &memory;

    // Enter the course the way the menu does, once the menu and the lesson players run.
    QObject::connect(window.player(), &player::FlashPlayer::movieReady, [&] {
        QTimer::singleShot(3000, &window, [&] {
            window.flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group1"));
        });
    });
    QTimer::singleShot(30 * 60 * 1000, [] { QCoreApplication::exit(1); });
    app.exec();

    if (dwell)
        std::printf("lesson_switch_dwell_ms %d ms\n", VERADANE_BENCH_DWELL_MS);
    std::printf("%s_order %s\n", dwell ? "lesson_switch_dwell" : "lesson_switch",
                skip          ? "skip"
                : prepareNext ? "course"
                              : "course_unprepared");
    memory.finish();
    printFigures(run.figures, dwell, lessonMiB);
    memory.printProcesses(stderr);
    if (!memoryLog.isEmpty() && !memory.write(memoryLog))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(memoryLog));
    if (!run.figures.completed) {
        std::fprintf(stderr, "only %d of %d switches measured\n", int(run.figures.switchMs.size()),
                     switches);
        return 1;
    }
    return 0;
}
