// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QApplication;

namespace shell {

// The shell after its QApplication exists: the database check, then the browser
// window until it is closed. folder is the program's folder with its trailing
// separator. Returns the exit status (1 when the database check fails).
int runShell(QApplication &app, const QString &folder);

} // namespace shell
