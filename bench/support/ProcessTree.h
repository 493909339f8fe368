#pragma once

#include <QList>

namespace bench {

// The process and all its descendants, as /proc shows them now.
QList<qint64> processTree(qint64 pid);

// The proportional set size of the processes together, in bytes: shared pages are
// counted once across the tree.
qint64 pssBytes(const QList<qint64> &pids);

// The resident set size of the processes added up: shared pages count in each of them.
qint64 rssBytes(const QList<qint64> &pids);

bool anyAlive(const QList<qint64> &pids);

} // namespace bench
