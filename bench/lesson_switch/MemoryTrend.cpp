// SPDX-License-Identifier: Apache-2.0
#include "MemoryTrend.h"

#include "Stats.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <cmath>
#include <unistd.h>

namespace bench {

namespace {

// The early window starts at this switch, and print() has the same 20 written into its
// rss_after_20, pss_after_20 and anon_after_20 names, so the two must change together. main()
// accepts only runs of more than 20 switches.
constexpr int kFirstSampled = 20;

// One reading: x is the switch number, y a size in KiB.
struct Point
{
    int x = 0;
    double y = 0;
};

// The switches each end's median is taken over: a quarter of the run, at most 100.
int windowOf(int switches)
{
    // For 200 switches this gives (200 - 20) / 4 = 45, so the ends are switches 20 to 65 and 155
    // to 200. For 1000 it is 245, cut to 100; for 21 it is 0, raised to 1.
    return std::clamp((switches - kFirstSampled) / 4, 1, 100);
}

struct Level
{
    double value = 0;  // the median
    double centre = 0; // the mean of its switches
    // 0 tells an end without samples from one whose median is 0.
    int count = 0;
};

// Both bounds are inclusive. Without a point in the range the result is all zeros, count included.
Level levelOf(const QList<Point> &points, int from, int to)
{
    QList<double> values;
    double sum = 0;
    for (const Point &point : points) {
        if (point.x < from || point.x > to)
            continue;
        values.append(point.y);
        sum += point.x;
    }
    if (values.isEmpty())
        return {};
    return Level{median(values), sum / values.size(), int(values.size())};
}

// A least-squares fit; count is the number of points used and is set even when there were too few
// to fit.
struct Line
{
    double slope = 0;
    double stderrOfSlope = 0;
    int count = 0;
};

Line lineOf(const QList<Point> &points, int from)
{
    QList<Point> used;
    for (const Point &point : points) {
        if (point.x >= from)
            used.append(point);
    }
    const qsizetype n = used.size();
    // The standard error divides by n - 2, so two points would divide by zero.
    if (n < 3)
        return Line{0, 0, int(n)};
    double mx = 0, my = 0;
    for (const Point &point : used) {
        mx += point.x;
        my += point.y;
    }
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0;
    for (const Point &point : used) {
        sxx += (point.x - mx) * (point.x - mx);
        sxy += (point.x - mx) * (point.y - my);
    }
    // With every point at the same switch there is no slope to fit, and sxy / sxx would divide by
    // zero.
    if (sxx <= 0)
        return Line{0, 0, int(n)};
    // Points (100, 1000), (110, 1020) and (120, 1040) have means 110 and 1020, sxx 200 and sxy
    // 400: a slope of 2 KiB a switch with no residuals.
    const double slope = sxy / sxx;
    double residuals = 0;
    for (const Point &point : used) {
        const double off = point.y - (my + slope * (point.x - mx));
        residuals += off * off;
    }
    return Line{slope, std::sqrt(residuals / double(n - 2) / sxx), int(n)};
}

// NAME_trend_second_half, its standard error and NAME_trend_per_1000 as a share of base (KiB).
void printTrend(std::FILE *out, const char *prefix, const char *name, const Line &line, double base)
{
    std::fprintf(out, "%s%s_trend_second_half %.1f KiB/switch\n", prefix, name, line.slope);
    std::fprintf(out, "%s%s_trend_second_half_stderr %.1f KiB/switch\n", prefix, name,
                 line.stderrOfSlope);
    // A slope of 0.5 KiB a switch on a base of 512000 KiB is 500 KiB in 1000 switches, printed as
    // 0.1 %.
    std::fprintf(out, "%s%s_trend_per_1000 %.1f %%\n", prefix, name,
                 100.0 * line.slope * 1000 / base);
}

} // namespace

// The thread starts inside the initializer list and uses the mutex, the conditions and the flags
// at once, so m_thread has to stay the last member declared. An every below 1 becomes 1, which
// keeps the modulo in switched() from dividing by zero.
MemoryTrend::MemoryTrend(int switches, int every)
    : m_switches(switches), m_every(std::max(1, every)), m_thread([this] { run(); })
{
}

// A sample being taken is completed before the join returns, but one still only wanted is dropped,
// because run() looks at m_stop first. Call finish() beforehand to keep it.
MemoryTrend::~MemoryTrend()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void MemoryTrend::switched(int measured)
{
    // With 200 switches and every 30, this lets through 20, 30, 60, 90, 120, 150, 180 and 200.
    // Numbers below 20 never pass, so m_wanted is not set to 0, which stands for no wish.
    if (measured < kFirstSampled ||
        (measured != kFirstSampled && measured % m_every != 0 && measured != m_switches))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Should sampling fall behind, the older wish gives way: each sample is labelled with
        // the switch it was taken at.
        m_wanted = measured;
    }
    m_wake.notify_all();
}

// print(), printProcesses(), write() and enough() read m_samples without the lock, so call this
// first and ask for no more samples while they run.
void MemoryTrend::finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Both conditions count: m_wanted is already 0 while the sample is being read, and only m_busy
    // shows that it is not stored yet.
    m_done.wait(lock, [this] { return m_wanted == 0 && !m_busy; });
}

void MemoryTrend::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_wanted != 0; });
        if (m_stop)
            return;
        Sample sample;
        sample.switchNumber = m_wanted;
        // The wish is cleared and m_busy set under one hold of the lock, so finish() cannot see an
        // idle moment between them.
        m_wanted = 0;
        m_busy = true;
        // Reading the tree happens unlocked; otherwise switched() would wait for it on the
        // switches' thread.
        lock.unlock();
        QElapsedTimer clock;
        clock.start();
        sample.processes = processesMemory(processTree(getpid()));
        sample.msTaken = clock.nsecsElapsed() / 1e6;
        lock.lock();
        m_samples.append(sample);
        m_busy = false;
        m_done.notify_all();
    }
}

// True when both ends have a sample to take a median of; the growth figures need both.
bool MemoryTrend::enough() const
{
    const int window = windowOf(m_switches);
    int early = 0, late = 0;
    for (const Sample &sample : m_samples) {
        early += sample.switchNumber <= kFirstSampled + window ? 1 : 0;
        late += sample.switchNumber >= m_switches - window ? 1 : 0;
    }
    return early > 0 && late > 0;
}

void MemoryTrend::print(std::FILE *out, const char *prefix) const
{
    if (m_samples.isEmpty())
        return;
    QList<Point> rss, pss, own;
    double msTaken = 0;
    for (const Sample &sample : m_samples) {
        // Summed over the processes of one sample, so each point is the whole tree at that switch.
        qint64 rssKiB = 0, pssKiB = 0, ownKiB = 0;
        for (const ProcessMemory &process : sample.processes) {
            rssKiB += process.rssKiB;
            pssKiB += process.pssKiB;
            ownKiB += process.ownKiB();
        }
        rss.append(Point{sample.switchNumber, double(rssKiB)});
        pss.append(Point{sample.switchNumber, double(pssKiB)});
        own.append(Point{sample.switchNumber, double(ownKiB)});
        msTaken += sample.msTaken;
    }
    const int n = m_switches;
    const int window = windowOf(n);
    std::fprintf(out, "%smemory_samples %d samples\n", prefix, int(m_samples.size()));
    std::fprintf(out, "%smemory_sample_ms %.1f ms\n", prefix, msTaken / m_samples.size());
    const Level rssEarly = levelOf(rss, kFirstSampled, kFirstSampled + window);
    const Level pssEarly = levelOf(pss, kFirstSampled, kFirstSampled + window);
    std::fprintf(out, "%srss_after_20 %.0f MiB\n", prefix, rssEarly.value / 1024);
    std::fprintf(out, "%spss_after_20 %.0f MiB\n", prefix, pssEarly.value / 1024);
    // Short of samples at either end, only the counts and the early medians are printed.
    if (!enough())
        return;
    const Level rssEnd = levelOf(rss, n - window, n);
    const Level pssEnd = levelOf(pss, n - window, n);
    std::fprintf(out, "%srss_after_%d %.0f MiB\n", prefix, n, rssEnd.value / 1024);
    std::fprintf(out, "%spss_after_%d %.0f MiB\n", prefix, n, pssEnd.value / 1024);
    std::fprintf(out, "%srss_growth_%d %.1f %%\n", prefix, n,
                 100.0 * (rssEnd.value - rssEarly.value) / rssEarly.value);
    std::fprintf(out, "%spss_growth_%d %.1f %%\n", prefix, n,
                 100.0 * (pssEnd.value - pssEarly.value) / pssEarly.value);
    // Divided by the distance between the samples' mean switches, not by the run's length. For 200
    // switches sampled every 10 the centres are 40 and 180, so 14000 KiB of growth is 100 KiB a
    // switch. The lower bound of 1 avoids a division by zero.
    std::fprintf(out, "%spss_growth_per_switch %.1f KiB\n", prefix,
                 (pssEnd.value - pssEarly.value) / std::max(1.0, pssEnd.centre - pssEarly.centre));
    // What a single sample at each end says, as this figure was once taken.
    if (pss.first().x == kFirstSampled && pss.last().x == n)
        std::fprintf(out, "%spss_growth_%d_two_samples %.1f %%\n", prefix, n,
                     100.0 * (pss.last().y - pss.first().y) / pss.first().y);
    const Line pssLine = lineOf(pss, n / 2);
    const Line rssLine = lineOf(rss, n / 2);
    // Below three points lineOf() returns a slope of 0, which would read as no trend, so nothing
    // is printed. The RSS line has the same switches and needs no check of its own.
    if (pssLine.count >= 3) {
        printTrend(out, prefix, "pss", pssLine, pssEarly.value);
        std::fprintf(out, "%srss_trend_second_half %.1f KiB/switch\n", prefix, rssLine.slope);
    }
    // The same without the program files' pages, whose share moves with whatever else runs
    // on the machine; as a share of the tree's PSS, as the growth above.
    const Level ownEarly = levelOf(own, kFirstSampled, kFirstSampled + window);
    const Level ownEnd = levelOf(own, n - window, n);
    const Line ownLine = lineOf(own, n / 2);
    std::fprintf(out, "%sanon_after_20 %.0f MiB\n", prefix, ownEarly.value / 1024);
    std::fprintf(out, "%sanon_after_%d %.0f MiB\n", prefix, n, ownEnd.value / 1024);
    std::fprintf(out, "%sanon_growth_%d %.1f %%\n", prefix, n,
                 100.0 * (ownEnd.value - ownEarly.value) / pssEarly.value);
    if (ownLine.count >= 3)
        printTrend(out, prefix, "anon", ownLine, pssEarly.value);
    std::fflush(out);
}

void MemoryTrend::printProcesses(std::FILE *out) const
{
    if (!enough())
        return;
    // Keyed by pid, since processes may start or end during the run and then appear in only some
    // samples.
    QMap<qint64, QList<Point>> pss, anon;
    QMap<qint64, QString> roles;
    for (const Sample &sample : m_samples) {
        for (const ProcessMemory &process : sample.processes) {
            pss[process.pid].append(Point{sample.switchNumber, double(process.pssKiB)});
            anon[process.pid].append(Point{sample.switchNumber, double(process.ownKiB())});
            roles[process.pid] = process.role;
        }
    }
    const int n = m_switches;
    const int window = windowOf(n);
    for (auto it = pss.cbegin(); it != pss.cend(); ++it) {
        const Level early = levelOf(it.value(), kFirstSampled, kFirstSampled + window);
        const Level end = levelOf(it.value(), n - window, n);
        // A process without samples near the end is left out, though the tree's sums included it
        // while it ran, so these lines need not add up to the tree's growth.
        if (end.count == 0)
            continue;
        const Level anonEarly = levelOf(anon[it.key()], kFirstSampled, kFirstSampled + window);
        const Level anonEnd = levelOf(anon[it.key()], n - window, n);
        const Line line = lineOf(it.value(), n / 2);
        // A process with no early samples shows 0 as its starting size and is marked as started
        // later; fewer than three samples in the second half show as 0.0 +- 0.0.
        std::fprintf(out,
                     "memory of %s %lld: PSS %.0f -> %.0f MiB (anonymous and shared %.0f -> "
                     "%.0f), second half %.1f +- %.1f KiB/switch%s\n",
                     qPrintable(roles.value(it.key())), it.key(), early.value / 1024,
                     end.value / 1024, anonEarly.value / 1024, anonEnd.value / 1024, line.slope,
                     line.stderrOfSlope, early.count == 0 ? " (started later)" : "");
    }
    std::fflush(out);
}

// Writes whatever was sampled, even when enough() is false. An existing file is replaced, and a
// failed open or a short write returns false.
bool MemoryTrend::write(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "switch pid role rss_kib pss_kib pss_anon_kib pss_shmem_kib\n";
    for (const Sample &sample : m_samples) {
        for (const ProcessMemory &process : sample.processes)
            text += QByteArray::number(sample.switchNumber) + ' ' +
                    QByteArray::number(process.pid) + ' ' + process.role.toUtf8() + ' ' +
                    QByteArray::number(process.rssKiB) + ' ' + QByteArray::number(process.pssKiB) +
                    ' ' + QByteArray::number(process.pssAnonKiB) + ' ' +
                    QByteArray::number(process.pssShmemKiB) + '\n';
    }
    return file.write(text) == text.size();
}

} // namespace bench
