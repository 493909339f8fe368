// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "common/ServerSettings.h"

#include <QString>

#include <functional>

class QApplication;

namespace common {
class TDM_Form;
}

namespace gui {

// Loads Qt's own Chinese translation, so standard buttons read "确定".
void installChineseTranslation(QApplication &app);

// The data module's check with its messages shown, one box each, in the order the check
// gives them: a missing config.ini first, then what made the check fail. True when both
// connections are open.
bool checkDatabases(common::TDM_Form &dm);

// The start-up shared by the player and the shell: create the data module
// (reading config.ini), check the databases, and on success hand over to
// runApplication, whose result becomes the exit status. A failed check
// ends with status 1 and no window.
int runWithDatabaseCheck(const common::ReaderPolicy &policy, const QString &folder,
                         const std::function<int(common::TDM_Form &)> &runApplication);

} // namespace gui
