// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ProcessTree.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace bench {

// The memory of this process's tree over a run of switches, sampled every few switches on a
// thread of its own, so that reading the tree's smaps (some milliseconds a process) keeps off
// the switches' own thread.
//
// One sample is no figure: a renderer's memory swings by tens of MiB with V8's collector and
// with each page loaded anew. The growth compares the median of the samples near the start
// (from switch 20 on, after the warm-up) with the median of those near the end; the trend is
// a least-squares line through the samples of the run's second half, which tells a steady
// leak from memory taken once early on. The anon figures leave out the program files' pages,
// whose share of PSS moves with whatever else runs on the machine.
class MemoryTrend
{
public:
    MemoryTrend(int switches, int every);
    ~MemoryTrend();

    // After switch number measured (from 1) ended; samples at switch 20, at every every-th
    // switch and at the last.
    void switched(int measured);
    // Waits for the samples asked for so far.
    void finish();

    // `name value unit` lines, each name beginning with prefix.
    void print(std::FILE *out, const char *prefix) const;
    // Each process's share of the growth, for whoever looks for the one that grows.
    void printProcesses(std::FILE *out) const;
    // Every sample, one line a process: switch pid role rss_kib pss_kib pss_anon_kib
    // pss_shmem_kib.
    bool write(const QString &path) const;

    bool enough() const;

private:
    struct Sample
    {
        int switchNumber = 0;
        QList<ProcessMemory> processes;
        double msTaken = 0;
    };

    void run();

    const int m_switches;
    const int m_every;
    QList<Sample> m_samples;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    int m_wanted = 0; // the switch to sample next, 0 for none
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace bench
