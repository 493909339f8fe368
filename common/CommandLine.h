// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ServerSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// What the command line asks of a program. Read before any application object exists, so
// that --check, --help and --version need no display.
struct CommandLine
{
    enum class Action { Run, Check, Help, Version };
    Action action = Action::Run;
    QString text; // the help text or the version line, for Help and Version
};

// description: one line for --help; withCheck: whether the program offers --check. False when
// the command line is wrong, with error saying so after the program's name.
bool parseCommandLine(const QStringList &arguments, const QString &program,
                      const QString &description, bool withCheck, CommandLine *line,
                      QString *error = nullptr);

// The start-up database check as a start makes it, with no window, for the config.ini beside
// the program: one line on standard output and status 0 when both connections open, else
// what the boxes would say on standard error and status 1. The password is never printed.
int runCheck(const ReaderPolicy &policy);

// What main() does with its command line: --help, --version, a wrong option and (with a
// policy) --check end the program with the returned status; nothing returned means start.
std::optional<int> handleCommandLine(int argc, char *argv[], const QString &program,
                                     const QString &description,
                                     const std::optional<ReaderPolicy> &checkPolicy = std::nullopt);

} // namespace common
