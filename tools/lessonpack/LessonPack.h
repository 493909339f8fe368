// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QStringList>
#include <QTextStream>

namespace lessons {

// The packer's commands; each returns the process exit status (0 success,
// 1 a problem with the files, 2 a usage error) and writes what it did to out,
// and what went wrong to err.
int runLessonPack(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace lessons
