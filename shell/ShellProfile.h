// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

#include <memory>

class QApplication;
class QLockFile;
class QWebEngineProfile;

namespace shell {

// What the shell tells Chromium before the QApplication exists: its own pages (error
// pages, dialog texts) in Chinese, and the page open to screen readers.
void prepareChromium();

// Qt WebEngine's own Chinese translation, for the texts it shows in our widgets.
void installWebEngineTranslation(QApplication &app);

// The one browser profile of a run. Persistent in folder: cookies that outlive the session,
// the cache, local storage and each site's zoom survive a restart; session cookies end with
// the run. A folder that another shell uses, or that cannot be written, gives a profile in
// memory instead, and notice() says why.
class ShellProfile
{
public:
    // folder empty: in memory.
    explicit ShellProfile(const QString &folder);
    ~ShellProfile();
    ShellProfile(const ShellProfile &) = delete;
    ShellProfile &operator=(const ShellProfile &) = delete;

    QWebEngineProfile *profile() const { return m_profile; }
    bool isPersistent() const { return m_lock != nullptr; }
    const QString &notice() const { return m_notice; }

    // The user's profile folder under QStandardPaths::AppDataLocation.
    static QString userFolder();

private:
    std::unique_ptr<QLockFile> m_lock;
    QWebEngineProfile *m_profile = nullptr;
    QString m_notice;
};

} // namespace shell
