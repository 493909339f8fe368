#include "StartUp.h"

#include "MessageBox.h"

#include "common/DM.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gui {

void installChineseTranslation(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

namespace {

// The value of a switch under /proc/sys, or -1 when this kernel has none.
int kernelSwitch(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int value = file.readAll().trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

UserNamespaces probeUserNamespaces()
{
    if (kernelSwitch("/proc/sys/kernel/unprivileged_userns_clone") == 0)
        return {false, QStringLiteral("kernel.unprivileged_userns_clone is 0")};
    if (kernelSwitch("/proc/sys/user/max_user_namespaces") == 0)
        return {false, QStringLiteral("user.max_user_namespaces is 0")};
    // What Chromium's zygote asks for; a seccomp filter or AppArmor may refuse it although
    // the switches allow it. A child, so that this process stays in its own namespaces.
    const pid_t child = ::fork();
    if (child < 0)
        return {};
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : errno & 0xff);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return {};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0)
        return {};
    if (kernelSwitch("/proc/sys/kernel/apparmor_restrict_unprivileged_userns") == 1)
        return {false, QStringLiteral("kernel.apparmor_restrict_unprivileged_userns is 1")};
    return {false, QStringLiteral("unshare: ") +
                       QString::fromLocal8Bit(std::strerror(WEXITSTATUS(status)))};
}

SandboxRule chromiumSandboxRule(bool root, const QByteArray &flags, bool sandboxDisabled,
                                const std::function<UserNamespaces()> &probe)
{
    if (root) {
        if (flags.contains("--no-sandbox"))
            return {flags, QString()};
        return {(flags + " --no-sandbox").trimmed(), QString()};
    }
    if (sandboxDisabled || flags.contains("--no-sandbox"))
        return {flags, QString()};
    const UserNamespaces namespaces = probe();
    if (namespaces.available)
        return {flags, QString()};
    return {flags, QStringLiteral("user namespaces are not available to this user (%1), so "
                                  "Chromium's sandbox runs without them: web pages keep its "
                                  "system-call filter (seccomp-bpf) but not the namespaces that "
                                  "hide the other processes and the network from them")
                       .arg(namespaces.reason)};
}

void applyChromiumSandboxRule()
{
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    const SandboxRule rule = chromiumSandboxRule(
        ::geteuid() == 0, qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"),
        qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0, probeUserNamespaces);
    if (rule.flags != qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", rule.flags);
    if (!rule.notice.isEmpty())
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                     rule.notice.toLocal8Bit().constData());
}

namespace {

void printLine(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Also on standard error, so that the desktop's log says why a program did not start.
void report(const QString &text)
{
    printLine(text);
    showMessage(text);
}

} // namespace

bool checkDatabases(common::TDM_Form &dm)
{
    // The first text a window draws loads the font database, about 11 ms here; it loads
    // meanwhile, and the box or the main window waits for it only if the check was quicker.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    if (!dm.configNotice().isEmpty())
        report(dm.configNotice());
    QString error, detail;
    if (dm.OpenDatabases(&error, &detail))
        return true;
    // The box keeps its own text; the log also says why, before the box waits for the user.
    if (!error.isEmpty())
        printLine(error);
    if (!detail.isEmpty())
        printLine(detail);
    if (!error.isEmpty())
        showMessage(error);
    return false;
}

int runWithDatabaseCheck(common::Reader reader, const QString &folder,
                         const std::function<int(common::TDM_Form &)> &runApplication)
{
    auto dm = std::make_unique<common::TDM_Form>(reader, folder);
    if (!checkDatabases(*dm))
        return 1;
    return runApplication(*dm);
}

} // namespace gui
