#pragma once

#include "common/ServerSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QApplication;

namespace common {
class TDM_Form;
}

namespace gui {

// Loads Qt's own Chinese translation, so standard buttons read "确定".
void installChineseTranslation(QApplication &app);

// Whether this user may make the namespaces Chromium's sandbox shuts web pages in (a user
// namespace with PID and network namespaces inside it), and if not, why.
struct UserNamespaces
{
    bool available = true;
    QString reason;
};
// Reads the kernel's switches, then tries it in a child process.
UserNamespaces probeUserNamespaces();

struct SandboxRule
{
    QByteArray flags; // QTWEBENGINE_CHROMIUM_FLAGS as they are to be
    QString notice;   // the line for standard error; empty when there is nothing to say
};
// Root: the sandbox cannot start, so it is turned off. Any other user: the sandbox stays,
// and when it must do without namespaces, the notice says so and what that means. probe is
// asked only when the answer matters.
SandboxRule chromiumSandboxRule(bool root, const QByteArray &flags, bool sandboxDisabled,
                                const std::function<UserNamespaces()> &probe);

// The rule for this process: sets the flags and writes the notice on standard error, once.
// Call before the QApplication is created.
void applyChromiumSandboxRule();

// The data module's check with its messages shown, one box each, in the order the check
// gives them: a missing config.ini first, then what made the check fail. True when both
// connections are open.
bool checkDatabases(common::TDM_Form &dm);

// The start-up shared by the player and the shell: create the data module
// (reading config.ini), check the databases, and on success hand over to
// runApplication, whose result becomes the exit status. A failed check
// ends with status 1 and no window.
int runWithDatabaseCheck(common::Reader reader, const QString &folder,
                         const std::function<int(common::TDM_Form &)> &runApplication);

} // namespace gui
