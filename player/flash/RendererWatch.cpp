// SPDX-License-Identifier: Apache-2.0
#include "RendererWatch.h"

#include <QDir>
#include <QFile>
#include <QWebEnginePage>

#include <unistd.h>

namespace player {

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll() : QByteArray();
}

bool isGpuProcess(qint64 pid)
{
    return readProcFile(QStringLiteral("/proc/%1/cmdline").arg(pid))
        .split('\0')
        .contains(QByteArrayLiteral("--type=gpu-process"));
}

qint64 childGpuProcess()
{
    const QString self = QStringLiteral("/proc/%1/task").arg(getpid());
    const QStringList threads = QDir(self).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        const QList<QByteArray> children =
            readProcFile(self + QLatin1Char('/') + thread + QStringLiteral("/children")).split(' ');
        for (const QByteArray &child : children) {
            const qint64 pid = child.trimmed().toLongLong();
            if (pid > 0 && isGpuProcess(pid))
                return pid;
        }
    }
    return 0;
}

// Chromium's GPU process, a child of this one, when it does not run inside it. Whether it
// does is settled when the web engine starts, before the first page shows; one that died
// comes back under another pid. Looking through this process's threads for it takes about
// a millisecond, too long for every lesson's start.
qint64 gpuProcess()
{
    static qint64 known = -1; // not looked for yet
    static bool apart = false;
    if (known > 0 && isGpuProcess(known))
        return known;
    if (known == 0 && !apart)
        return 0;
    known = childGpuProcess();
    apart = apart || known > 0;
    return known;
}

// The resident memory of a process in KiB, 0 when it is gone. statm comes from the kernel's
// counters, without the walk of the process's page tables that smaps takes.
qint64 residentKiB(qint64 pid)
{
    const QList<QByteArray> fields =
        readProcFile(QStringLiteral("/proc/%1/statm").arg(pid)).split(' ');
    return fields.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

RendererWatch::RendererWatch(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RendererWatch::sample);
}

void RendererWatch::start()
{
    m_rendererPid = 0;
    m_gpuPid = gpuProcess();
    m_timer.start();
    sample();
}

void RendererWatch::stop()
{
    m_timer.stop();
}

qint64 RendererWatch::watchedKiB() const
{
    return residentKiB(m_rendererPid) + (m_gpuPid > 0 ? residentKiB(m_gpuPid) : 0);
}

void RendererWatch::sample()
{
    const qint64 pid = m_page ? m_page->renderProcessPid() : 0;
    if (pid <= 0)
        return;
    // A renderer started anew, or the first one seen since start(): what it holds now is the
    // page's start, not the lesson's doing.
    if (pid != m_rendererPid) {
        m_rendererPid = pid;
        m_baselineKiB = watchedKiB();
        return;
    }
    if (watchedKiB() - m_baselineKiB > qint64(boundMiB) * 1024) {
        stop();
        emit exceeded();
    }
}

} // namespace player
