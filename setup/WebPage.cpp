// SPDX-License-Identifier: Apache-2.0
#include "WebPage.h"

#include <QDesktopServices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace setup {

namespace {

// What the user's desktop needs to be reached, and nothing of root's own.
QProcessEnvironment userEnvironment(const passwd &user)
{
    // Works by allow list: a variable not named in the loop does not reach the user's process,
    // whatever root's environment holds.
    const QProcessEnvironment mine = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env;
    for (const char *name :
         {"PATH", "LANG", "LC_ALL", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"}) {
        const QString key = QString::fromLatin1(name);
        // An unset variable stays unset instead of being passed on as an empty one.
        if (mine.contains(key))
            env.insert(key, mine.value(key));
    }
    // Built from the uid, not copied from this process: uid 1000 gives /run/user/1000, and the bus
    // address unix:path=/run/user/1000/bus.
    const QString runtime = QStringLiteral("/run/user/%1").arg(user.pw_uid);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus"));
    return env;
}

} // namespace

bool openWebPage(const QUrl &url)
{
    const QByteArray sudoUser = qgetenv("SUDO_USER");
    const passwd *user = sudoUser.isEmpty() ? nullptr : ::getpwnam(sudoUser.constData());
    // The other way is taken only when the process is effectively root and SUDO_USER names a known
    // account that is not root itself. A plain root login without SUDO_USER therefore opens the
    // page directly.
    if (::geteuid() != 0 || !user || user->pw_uid == 0)
        return QDesktopServices::openUrl(url);
    const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (runuser.isEmpty() || xdgOpen.isEmpty())
        return false;
    // The address is one argument of its own; no shell reads it.
    QProcess opener;
    opener.setProgram(runuser);
    opener.setArguments({QStringLiteral("-u"), QString::fromLocal8Bit(user->pw_name),
                         QStringLiteral("--"), xdgOpen, url.toString(QUrl::FullyEncoded)});
    opener.setProcessEnvironment(userEnvironment(*user));
    opener.setStandardInputFile(QProcess::nullDevice());
    // True means that runuser was started, not that a page appeared. Detached, the process
    // outlives opener, which ends with this function.
    return opener.startDetached();
}

} // namespace setup
