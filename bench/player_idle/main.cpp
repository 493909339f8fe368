// SPDX-License-Identifier: Apache-2.0
// bench_player_idle STAGE CHROMIUM SECONDS (see run.sh): what the installed player costs while
// its menu shows, and what Debian's Chromium costs showing the same menu on the same display.
//
// Each is watched for SECONDS from the moment the menu's first frame is on the X screen (the
// banner and the gold bar its first-frame script draws). CPU is the whole process tree's
// utime + stime over that window, in per cent of one core: every process's own times are read
// every 200 ms, so a process that ends in the window counts up to its last reading and one
// that starts in it counts whole. Memory and the process count are read at the window's end.
// The player's CPU is also given per thread name (the process's role and the thread's name,
// threads of one name added up), so that one sees where it goes.
//
// PSS splits a page shared with a process outside the tree, so it falls while other programs
// map the same library (Qt WebEngine's 150 MiB, or Chromium's): other players or browsers on
// the machine. Each tree's PSS is therefore also given by process role, with the number of
// processes outside it that map its largest file, and beside it the tree's resident pages each
// counted once, whoever else maps them (page frame numbers need CAP_SYS_ADMIN; without them
// that figure is left out).
#include "Chromium.h"
#include "HttpServer.h"
#include "MenuScreen.h"
#include "ProcessTree.h"
#include "TestSupport.h"
#include "XScreen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <tuple>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kMenuTimeoutMs = 60000;

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Events go on being handled meanwhile, so that the loopback server answers the anchor.
bool waitForMenu(QScreen *screen, const std::function<bool()> &running)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kMenuTimeoutMs && running()) {
        if (bench::menuDrawn(screen))
            return true;
        waitMs(20);
    }
    return false;
}

// The CPU time a process tree uses from the first sample on, in all and by thread name.
class TreeCpu
{
public:
    explicit TreeCpu(qint64 root) : m_root(root) {}

    void sample()
    {
        for (qint64 pid : bench::processTree(m_root)) {
            const bench::ProcessCpu cpu = bench::processCpu(pid);
            if (cpu.startTick < 0)
                continue;
            const QPair<qint64, qint64> key(pid, cpu.startTick);
            if (!m_first.contains(key))
                m_first.insert(key, m_sampled ? 0 : cpu.cpuTicks);
            m_last.insert(key, cpu.cpuTicks);
            for (const bench::ThreadCpu &thread : bench::threadsCpu(pid)) {
                const QPair<qint64, qint64> tkey(thread.tid, thread.startTick);
                if (!m_threadFirst.contains(tkey))
                    m_threadFirst.insert(tkey, m_sampled ? 0 : thread.cpuTicks);
                m_threadLast.insert(tkey, thread.cpuTicks);
                m_threadName.insert(tkey, thread.name);
            }
        }
        m_sampled = true;
    }

    qint64 ticks() const
    {
        qint64 total = 0;
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
            total += it.value() - m_first.value(it.key());
        return total;
    }

    // Ticks by thread name, the busiest first.
    QList<QPair<QString, qint64>> ticksByThread() const
    {
        QHash<QString, qint64> byName;
        for (auto it = m_threadLast.cbegin(); it != m_threadLast.cend(); ++it)
            byName[m_threadName.value(it.key())] += it.value() - m_threadFirst.value(it.key());
        QList<QPair<QString, qint64>> list;
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            list.append({it.key(), it.value()});
        std::sort(list.begin(), list.end(),
                  [](const auto &a, const auto &b) { return a.second > b.second; });
        return list;
    }

private:
    qint64 m_root;
    bool m_sampled = false;
    QHash<QPair<qint64, qint64>, qint64> m_first;
    QHash<QPair<qint64, qint64>, qint64> m_last;
    QHash<QPair<qint64, qint64>, qint64> m_threadFirst;
    QHash<QPair<qint64, qint64>, qint64> m_threadLast;
    QHash<QPair<qint64, qint64>, QString> m_threadName;
};

struct Mapping
{
    quint64 start = 0;
    quint64 end = 0;
    QString file;
    qint64 rssBytes = 0;
};

QList<Mapping> mappings(qint64 pid)
{
    QList<Mapping> list;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return list;
    static const QRegularExpression header(
        QStringLiteral("^([0-9a-f]+)-([0-9a-f]+) \\S+ \\S+ \\S+ \\S+\\s*(.*)$"));
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.startsWith("Rss:") && !list.isEmpty()) {
            list.last().rssBytes = line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
            continue;
        }
        const QRegularExpressionMatch match = header.match(QString::fromLocal8Bit(line));
        if (match.hasMatch())
            list.append({match.captured(1).toULongLong(nullptr, 16),
                         match.captured(2).toULongLong(nullptr, 16), match.captured(3), 0});
    }
    return list;
}

// Each resident physical page of the processes once, or -1 when the kernel hides page frames.
qint64 distinctResidentBytes(const QList<qint64> &pids)
{
    const long page = sysconf(_SC_PAGESIZE);
    std::unordered_set<quint64> frames;
    bool hidden = true;
    for (qint64 pid : pids) {
        const int fd =
            ::open(QByteArray("/proc/" + QByteArray::number(pid) + "/pagemap"), O_RDONLY);
        if (fd < 0)
            continue;
        for (const Mapping &mapping : mappings(pid)) {
            if (mapping.rssBytes == 0)
                continue;
            std::vector<quint64> entries((mapping.end - mapping.start) / page);
            const ssize_t bytes = pread(fd, entries.data(), entries.size() * sizeof(quint64),
                                        off_t(mapping.start / page * sizeof(quint64)));
            for (ssize_t i = 0; i < bytes / ssize_t(sizeof(quint64)); ++i) {
                const quint64 frame = entries[i] & ((quint64(1) << 55) - 1);
                if (!(entries[i] >> 63)) // not present
                    continue;
                hidden = hidden && frame == 0;
                frames.insert(frame);
            }
        }
        ::close(fd);
    }
    return hidden ? -1 : qint64(frames.size()) * page;
}

// The file of the tree with the most resident memory, and how many processes outside the
// tree map it.
QPair<QString, int> largestSharedFile(const QList<qint64> &tree)
{
    QHash<QString, qint64> resident;
    for (qint64 pid : tree) {
        for (const Mapping &mapping : mappings(pid)) {
            if (mapping.file.startsWith(QLatin1Char('/')))
                resident[mapping.file] += mapping.rssBytes;
        }
    }
    QString largest;
    for (auto it = resident.cbegin(); it != resident.cend(); ++it) {
        if (largest.isEmpty() || it.value() > resident.value(largest))
            largest = it.key();
    }
    int outside = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || tree.contains(pid) || largest.isEmpty())
            continue;
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains(largest.toLocal8Bit()))
            ++outside;
    }
    return {largest, outside};
}

struct Idle
{
    double cpuPercent = -1; // of one core
    double rssMiB = 0;
    double pssMiB = 0;
    int processes = 0;
    QList<QPair<QString, double>> threads;   // per cent of one core by thread name
    QList<QPair<QString, double>> pssByRole; // MiB, the largest first
    double pagesMiB = -1;                    // each resident page once
    QString largestFile;
    int largestFileSharers = 0; // processes outside the tree that map it
};

Idle watch(qint64 root, int seconds, const std::function<bool()> &running)
{
    TreeCpu cpu(root);
    QElapsedTimer timer;
    timer.start();
    cpu.sample();
    while (timer.elapsed() < seconds * 1000) {
        waitMs(200);
        if (!running())
            return {};
        cpu.sample();
    }
    const double elapsedS = timer.nsecsElapsed() / 1e9;
    const QList<qint64> tree = bench::processTree(root);
    Idle idle;
    idle.cpuPercent = 100.0 * cpu.ticks() / sysconf(_SC_CLK_TCK) / elapsedS;
    idle.rssMiB = bench::rssBytes(tree) / (1024.0 * 1024.0);
    idle.pssMiB = bench::pssBytes(tree) / (1024.0 * 1024.0);
    idle.processes = int(tree.size());
    QHash<QString, double> byRole;
    for (qint64 pid : tree) {
        const QList<bench::ThreadCpu> threads = bench::threadsCpu(pid);
        if (!threads.isEmpty())
            byRole[threads.first().name.section(QLatin1Char('/'), 0, 0)] +=
                bench::pssBytes({pid}) / (1024.0 * 1024.0);
    }
    for (auto it = byRole.cbegin(); it != byRole.cend(); ++it)
        idle.pssByRole.append({it.key(), it.value()});
    std::sort(idle.pssByRole.begin(), idle.pssByRole.end(),
              [](const auto &a, const auto &b) { return a.second > b.second; });
    const qint64 pages = distinctResidentBytes(tree);
    if (pages >= 0)
        idle.pagesMiB = pages / (1024.0 * 1024.0);
    std::tie(idle.largestFile, idle.largestFileSharers) = largestSharedFile(tree);
    for (const auto &[name, ticks] : cpu.ticksByThread())
        idle.threads.append({name, 100.0 * ticks / sysconf(_SC_CLK_TCK) / elapsedS});
    return idle;
}

Idle runPlayer(const QString &stage, int seconds, QScreen *screen)
{
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(stage + QStringLiteral("VX590_Theory"), {});
    if (!player.waitForStarted())
        return {};
    const auto running = [&] { return player.state() == QProcess::Running; };
    Idle idle;
    if (waitForMenu(screen, running))
        idle = watch(player.processId(), seconds, running);
    else
        std::fprintf(stderr, "the player's menu did not appear\n");
    testsupport::clickAt(
        testsupport::stageToScreen({512, 572}, screen->geometry().size())); // "退出"
    if (!player.waitForFinished(15000)) {
        std::fprintf(stderr, "the player did not end from its menu\n");
        player.kill();
        player.waitForFinished(5000);
    }
    return idle;
}

Idle runAnchor(const QString &stage, const QString &chromium, int seconds, QScreen *screen)
{
    testsupport::HttpServer server(600);
    if (!server.listen())
        return {};
    const QUrl url = bench::serveMenuAnchor(server, QStringLiteral(VERADANE_ANCHOR_PAGE),
                                            QStringLiteral(VERADANE_MENU_SWF), stage);

    bench::ChromiumProcess browser(chromium, false);
    // Without a window manager, kiosk mode alone leaves the window at its default size.
    const QSize size = screen->geometry().size();
    browser.start({QStringLiteral("--kiosk"), QStringLiteral("--window-position=0,0"),
                   QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                   QStringLiteral("--autoplay-policy=no-user-gesture-required")},
                  url);
    const auto running = [&] { return browser.isRunning(); };
    if (!waitForMenu(screen, running)) {
        std::fprintf(stderr, "the menu did not appear in Chromium\n");
        return {};
    }
    return watch(browser.processId(), seconds, running);
}

// Only letters, digits and '_' in a figure's name, as "renderer_Compositor".
QString figureName(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
    return text;
}

void printIdle(const char *name, const Idle &idle)
{
    std::printf("%s_cpu %.0f %%\n", name, idle.cpuPercent);
    std::printf("%s_rss %.0f MiB\n", name, idle.rssMiB);
    std::printf("%s_pss %.0f MiB\n", name, idle.pssMiB);
    std::printf("%s_processes %d processes\n", name, idle.processes);
    for (const auto &[role, mib] : idle.pssByRole)
        std::printf("%s_pss_%s %.0f MiB\n", name, qPrintable(figureName(role)), mib);
    std::fprintf(stderr, "%s: %d processes outside the tree map %s\n", name,
                 idle.largestFileSharers, qPrintable(idle.largestFile));
    std::printf("%s_pss_outside_sharers %d processes\n", name, idle.largestFileSharers);
    if (idle.pagesMiB >= 0)
        std::printf("%s_pages %.0f MiB\n", name, idle.pagesMiB);
    std::fflush(stdout);
}

void printThreads(const char *name, const Idle &idle)
{
    for (const auto &[thread, percent] : idle.threads) {
        if (percent < 0.1)
            break;
        std::printf("%s_thread_cpu_%s %.1f %%\n", name, qPrintable(figureName(thread)), percent);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s STAGE CHROMIUM SECONDS\n", argv[0]);
        return 2;
    }
    const QString stage = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString chromium = QString::fromLocal8Bit(argv[2]);
    const int seconds = qMax(5, atoi(argv[3]));
    QScreen *screen = QGuiApplication::primaryScreen();

    testsupport::StandIn::Options options;
    options.logins = {QStringLiteral("sa:bench")};
    options.lifetimeSeconds = 600;
    testsupport::StandIn standIn(options);
    if (!standIn.isRunning()) {
        std::fprintf(stderr, "the TDS stand-in did not start\n");
        return 1;
    }
    QFile config(stage + QStringLiteral("config.ini"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    config.write("[Server]\r\nServerName=" + standIn.serverName().toLatin1() +
                 "\r\nUserName=sa\r\nUserPassword=bench\r\nDataBase=TovrelDemo\r\n");
    config.close();

    const Idle player = runPlayer(stage, seconds, screen);
    if (player.cpuPercent < 0)
        return 1;
    printIdle("player_idle", player);
    printThreads("player_idle", player);

    const Idle anchor = runAnchor(stage, chromium, seconds, screen);
    if (anchor.cpuPercent < 0)
        return 1;
    printIdle("anchor_idle", anchor);
    printThreads("anchor_idle", anchor);
    std::printf("player_idle_cpu_ratio %.2f\n", player.cpuPercent / anchor.cpuPercent);
    std::printf("player_idle_pss_ratio %.2f\n", player.pssMiB / anchor.pssMiB);
    if (player.pagesMiB > 0 && anchor.pagesMiB > 0)
        std::printf("player_idle_pages_ratio %.2f\n", player.pagesMiB / anchor.pagesMiB);
    return 0;
}
