#pragma once

#include "ServerSettings.h"

#include <functional>

class QApplication;

namespace common {

class TDM_Form;

// Loads Qt's own Chinese translation, so standard buttons read "确定".
void installChineseTranslation(QApplication &app);

// Chromium's sandbox cannot start as root; only then is it turned off.
// Call before the QApplication is created.
void applyChromiumSandboxRule();

// The start-up shared by the player and the shell: create the data module
// (reading config.ini), check the databases, and on success hand over to
// runApplication, whose result becomes the exit status. A failed check
// ends with status 1 and no window.
int runWithDatabaseCheck(Reader reader, const QString &folder,
                         const std::function<int(TDM_Form &)> &runApplication);

} // namespace common
