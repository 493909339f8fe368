// SPDX-License-Identifier: Apache-2.0
#pragma once

class QApplication;

namespace player {

// The player's start: the shared database check, then the main window and the message loop.
// Returns the exit status: 1 when the check fails.
int runTheory(QApplication &app);

} // namespace player
