// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QString>

namespace bench {

// The process and all its descendants, as /proc shows them now.
QList<qint64> processTree(qint64 pid);

// The proportional set size of the processes together, in bytes: shared pages are
// counted once across the tree.
qint64 pssBytes(const QList<qint64> &pids);

// The resident set size of the processes added up: shared pages count in each of them.
qint64 rssBytes(const QList<qint64> &pids);

bool anyAlive(const QList<qint64> &pids);

struct ProcessMemory
{
    qint64 pid = 0;
    QString role; // as ThreadCpu names it: "renderer", "gpu-process", or the command name
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
    qint64 pssAnonKiB = 0;  // of pss, the anonymous pages: heaps, the WebAssembly memory
    qint64 pssShmemKiB = 0; // of pss, shared memory: the buffers passed between the processes
    // What the tree made itself. The rest of pss, program files mapped, is shared with every
    // other process that maps them, on this machine as it runs now: its share shrinks as other
    // such processes start and grows as they end.
    qint64 ownKiB() const { return pssAnonKiB + pssShmemKiB; }
};

// Each process's memory, from one read of its smaps_rollup; a process gone is left out.
QList<ProcessMemory> processesMemory(const QList<qint64> &pids);

struct ProcessCpu
{
    qint64 startTick = -1; // when it started, in clock ticks since boot: tells a reused pid apart
    qint64 cpuTicks = 0;   // utime + stime, its own, its children's left out
};

// The CPU time a process has used so far; startTick -1 when it is gone.
ProcessCpu processCpu(qint64 pid);

struct ThreadCpu
{
    qint64 tid = 0;
    qint64 startTick = -1;
    QString name; // the process's role and the thread's own name, as "renderer/Compositor"
    qint64 cpuTicks = 0;
};

// Every thread of the process. The role is Chromium's --type for its helper processes
// ("renderer", "gpu-process", "utility", "zygote"), else the process's command name.
QList<ThreadCpu> threadsCpu(qint64 pid);

} // namespace bench
