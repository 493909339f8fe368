// SPDX-License-Identifier: Apache-2.0
#include "Sandbox.h"

#include "ChromiumFlags.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace webengine {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    // Always false, so that a probe can give its reason and its answer in one return.
    return false;
}

// The value of a switch under /proc/sys, or -1 when this kernel has none.
int kernelSwitch(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int value = file.readAll().trimmed().toInt(&ok);
    // Text that is no number gives -1 too, so callers that compare with 0 or 1 take it like a
    // missing switch.
    return ok ? value : -1;
}

} // namespace

bool probeUserNamespaces(QString *error)
{
    // Only a plain 0 refuses here; -1 for a missing switch goes on to the trial below.
    if (kernelSwitch("/proc/sys/kernel/unprivileged_userns_clone") == 0)
        return fail(error, QStringLiteral("kernel.unprivileged_userns_clone is 0"));
    if (kernelSwitch("/proc/sys/user/max_user_namespaces") == 0)
        return fail(error, QStringLiteral("user.max_user_namespaces is 0"));
    // What Chromium's zygote asks for; a seccomp filter or AppArmor may refuse it although
    // the switches allow it. A child, so that this process stays in its own namespaces.
    const pid_t child = ::fork();
    // Without a child nothing was learnt about namespaces, so no shortage is reported.
    if (child < 0)
        return true;
    // The child hands its errno back as exit status, which holds eight bits: EPERM arrives as 1,
    // and 0 means that unshare worked. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : errno & 0xff);
    int status = 0;
    // A signal may interrupt the wait; asking again keeps the child from being left as a zombie.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return true;
    }
    // A child ended by a signal has no errno to give, so it counts as no refusal.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0)
        return true;
    // Read only after unshare has failed: it gives a clearer reason than the errno text but does
    // not decide the answer.
    if (kernelSwitch("/proc/sys/kernel/apparmor_restrict_unprivileged_userns") == 1)
        return fail(error, QStringLiteral("kernel.apparmor_restrict_unprivileged_userns is 1"));
    return fail(error, QStringLiteral("unshare: ") +
                           QString::fromLocal8Bit(std::strerror(WEXITSTATUS(status))));
}

SandboxRule chromiumSandboxRule(bool root, const QByteArray &flags, bool sandboxDisabled,
                                const UserNamespacesProbe &probe)
{
    if (root) {
        return {withChromiumFlag(flags, "--no-sandbox"), QString()};
    }
    // Returning before the probe saves a fork whose answer would change nothing.
    if (sandboxDisabled || flags.contains("--no-sandbox"))
        return {flags, QString()};
    QString why;
    if (probe(&why))
        return {flags, QString()};
    return {flags, QStringLiteral("user namespaces are not available to this user (%1), so "
                                  "Chromium's sandbox runs without them: web pages keep its "
                                  "system-call filter (seccomp-bpf) but not the namespaces that "
                                  "hide the other processes and the network from them")
                       .arg(why)};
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
    // Only the rule for root can change the flags; otherwise the variable is left untouched, unset
    // included.
    if (rule.flags != qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", rule.flags);
    if (!rule.notice.isEmpty())
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                     rule.notice.toLocal8Bit().constData());
}

} // namespace webengine
