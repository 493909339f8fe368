// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace webengine {

// Whether this user may make the namespaces Chromium's sandbox shuts web pages in (a user
// namespace with PID and network namespaces inside it); if not, error says why. Reads the
// kernel's switches, then tries it in a child process.
bool probeUserNamespaces(QString *error = nullptr);
// The same question, for chromiumSandboxRule.
using UserNamespacesProbe = std::function<bool(QString *error)>;

// What Chromium's sandbox is to do for this user, and what to say about it.
struct SandboxRule
{
    QByteArray flags; // QTWEBENGINE_CHROMIUM_FLAGS as they are to be
    QString notice;   // the line for standard error; empty when there is nothing to say
};
// Root: the sandbox cannot start, so it is turned off. Any other user: the sandbox stays,
// and when it must do without namespaces, the notice says so and what that means. probe is
// asked only when the answer matters.
SandboxRule chromiumSandboxRule(bool root, const QByteArray &flags, bool sandboxDisabled,
                                const UserNamespacesProbe &probe);

// The rule for this process: sets the flags and writes the notice on standard error, once.
// Call before the QApplication is created.
void applyChromiumSandboxRule();

} // namespace webengine
