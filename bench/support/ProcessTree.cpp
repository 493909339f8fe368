// SPDX-License-Identifier: Apache-2.0
#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <signal.h>

namespace bench {

namespace {
// The fields of /proc/PID/stat after the command name, from the state on.
QList<QByteArray> statFields(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process may have ended since it was listed; callers see that as an empty list.
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // For "42 (Web Content) S 7 ..." the result starts with "S", then "7", so index 0 is the state
    // and index 1 the parent's pid.
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold blanks; the fields follow the last ')'.
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// Gives -1 for a process that has gone, which matches no real pid, so processTree leaves it out.
qint64 parentOf(const QString &pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}
} // namespace

// Reads /proc once into a map from parent to children, then walks down from pid. The root comes
// first in the list and is there even if it has already ended.
QList<qint64> processTree(qint64 pid)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        // /proc also holds folders such as "sys" whose names are not numbers.
        bool isPid = false;
        const qint64 child = entry.toLongLong(&isPid);
        if (isPid)
            children.insert(parentOf(entry), child);
    }
    QList<qint64> tree{pid};
    // The list is its own work queue: children appended here are visited in later passes, and the
    // size is read anew each time. With 10 the parent of 11, and 11 of 12, it grows from {10} to
    // {10, 11} to {10, 11, 12}. An index stays valid when the list reallocates, where an iterator
    // would not.
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.values(tree.at(i));
    return tree;
}

namespace {
// field includes its colon, so that "Pss:" does not also match "Pss_Anon:" and count those pages
// twice.
qint64 rollupBytes(const QList<qint64> &pids, const QByteArray &field)
{
    qint64 total = 0;
    for (qint64 pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        // A process that has ended, or whose file may not be read, adds nothing to the total.
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            // The kernel gives kB: "Pss:    2048 kB" is cut to "2048" and adds 2097152 bytes.
            if (line.startsWith(field))
                total += line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return total;
}
} // namespace

qint64 pssBytes(const QList<qint64> &pids)
{
    return rollupBytes(pids, "Pss:");
}

qint64 rssBytes(const QList<qint64> &pids)
{
    return rollupBytes(pids, "Rss:");
}

ProcessCpu processCpu(qint64 pid)
{
    // From the state: utime and stime are the 12th and 13th, starttime the 20th.
    const QList<QByteArray> fields = statFields(QString::number(pid));
    // Also covers the empty list of a process that is gone; the default result has startTick -1.
    if (fields.size() < 20)
        return {};
    return ProcessCpu{fields.at(19).toLongLong(),
                      fields.at(11).toLongLong() + fields.at(12).toLongLong()};
}

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The arguments in cmdline are separated by NUL bytes. "--type=gpu-process" gives "gpu-process"; a
// process without such an argument gives an empty string.
QString typeOf(qint64 pid)
{
    const QList<QByteArray> arguments =
        readAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
    for (const QByteArray &argument : arguments) {
        if (argument.startsWith("--type="))
            return QString::fromLatin1(argument.mid(7));
    }
    return {};
}

QString roleOf(qint64 pid)
{
    const QString type = typeOf(pid);
    // Renderers are forked from the zygote and keep its command line.
    if (type == QLatin1String("zygote") &&
        typeOf(parentOf(QString::number(pid))) == QLatin1String("zygote"))
        return QStringLiteral("renderer");
    if (!type.isEmpty())
        return type;
    // No --type, as for the browser's main process, so the kernel's command name stands in,
    // without its line end.
    return QString::fromLocal8Bit(readAll(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed());
}
} // namespace

QList<ThreadCpu> threadsCpu(qint64 pid)
{
    QList<ThreadCpu> threads;
    // The role belongs to the process, so it is read once and put before each thread's name.
    const QString role = roleOf(pid);
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &entry : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray line = readAll(tasks + QLatin1Char('/') + entry + QStringLiteral("/stat"));
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        // A thread that ended after the listing reads as empty, so neither parenthesis is found.
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 20)
            continue;
        ThreadCpu thread;
        thread.tid = entry.toLongLong();
        thread.startTick = fields.at(19).toLongLong();
        // From the first '(' to the last ')', so a name with parentheses of its own stays whole.
        // In "77 (Compositor) S" they are at 3 and 14, which takes 10 characters from 4.
        thread.name =
            role + QLatin1Char('/') + QString::fromLocal8Bit(line.mid(open + 1, close - open - 1));
        thread.cpuTicks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
        threads.append(thread);
    }
    return threads;
}

QList<ProcessMemory> processesMemory(const QList<qint64> &pids)
{
    QList<ProcessMemory> processes;
    for (qint64 pid : pids) {
        const QByteArray rollup = readAll(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (rollup.isEmpty())
            continue;
        ProcessMemory memory;
        memory.pid = pid;
        memory.role = roleOf(pid);
        for (const QByteArray &line : rollup.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray field = line.left(colon);
            // Compares the whole field name, so other lines of the file find no target and are
            // passed over.
            qint64 *into = field == "Rss"         ? &memory.rssKiB
                           : field == "Pss"       ? &memory.pssKiB
                           : field == "Pss_Anon"  ? &memory.pssAnonKiB
                           : field == "Pss_Shmem" ? &memory.pssShmemKiB
                                                  : nullptr;
            if (into)
                *into = line.mid(colon + 1).trimmed().split(' ').value(0).toLongLong();
        }
        processes.append(memory);
    }
    return processes;
}

// Signal 0 delivers nothing and just checks that the pid exists. An error other than ESRCH, such
// as EPERM, still means a process is there. A process that has ended but not been reaped counts as
// alive; an empty list gives false.
bool anyAlive(const QList<qint64> &pids)
{
    return std::any_of(pids.begin(), pids.end(),
                       [](qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH; });
}

} // namespace bench
