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

// Chromium's GPU process, a child of this one, when it does not run inside it.
qint64 gpuProcess()
{
    const QString self = QStringLiteral("/proc/%1/task").arg(getpid());
    const QStringList threads = QDir(self).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        const QList<QByteArray> children =
            readProcFile(self + QLatin1Char('/') + thread + QStringLiteral("/children")).split(' ');
        for (const QByteArray &child : children) {
            const qint64 pid = child.trimmed().toLongLong();
            if (pid <= 0)
                continue;
            const QList<QByteArray> arguments =
                readProcFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
            if (arguments.contains(QByteArrayLiteral("--type=gpu-process")))
                return pid;
        }
    }
    return 0;
}

} // namespace

RendererWatch::RendererWatch(QWebEnginePage *page, QObject *parent) : QObject(parent), m_page(page)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RendererWatch::sample);
}

qint64 RendererWatch::residentKiB(qint64 pid)
{
    // statm: size, resident, ... in pages; the one file of /proc the kernel answers without
    // walking the process's page tables.
    const QList<QByteArray> fields =
        readProcFile(QStringLiteral("/proc/%1/statm").arg(pid)).split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    return ok ? pages * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

void RendererWatch::setPage(QWebEnginePage *page)
{
    m_page = page;
    if (isActive())
        start();
}

void RendererWatch::start()
{
    m_rendererPid = 0;
    m_gpuPid = gpuProcess();
    m_grownKiB = 0;
    m_timer.start();
    sample();
}

void RendererWatch::stop()
{
    m_timer.stop();
}

qint64 RendererWatch::watchedKiB()
{
    qint64 kib = std::max<qint64>(residentKiB(m_rendererPid), 0);
    if (m_gpuPid > 0)
        kib += std::max<qint64>(residentKiB(m_gpuPid), 0);
    return kib;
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
        m_grownKiB = 0;
        return;
    }
    m_grownKiB = watchedKiB() - m_baselineKiB;
    if (m_grownKiB > qint64(m_boundMiB) * 1024) {
        stop();
        emit exceeded(m_grownKiB / 1024);
    }
}

} // namespace player
