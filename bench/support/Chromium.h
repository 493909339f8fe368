// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class QUrl;

namespace testsupport {
class HttpServer;
}

namespace bench {

// Chromium on this closed network, with a fresh profile in profileDir: headless, or on the
// display; the sandbox is turned off only for root, where Chromium cannot start with it.
QStringList chromiumArguments(const QString &profileDir, bool headless = true);

// --window-size of the primary screen, so that an anchor draws as many pixels as the player
// beside it.
QString windowSizeArgument();

struct PageReport
{
    double elapsedMs = 0; // from starting Chromium to the report
    QByteArray query;     // what the page sent with it
};

// One Chromium with a fresh profile of its own, ended and its profile removed when destroyed.
class ChromiumProcess
{
public:
    ChromiumProcess(const QString &chromium, bool headless);
    ~ChromiumProcess();

    // Opens url with the extra arguments; returns once the process runs.
    void start(const QStringList &extra, const QUrl &url);
    // Starts it on url and waits, at most timeoutMs, until the page asks server for reportPath.
    std::optional<PageReport> startUntilReport(const QStringList &extra, const QUrl &url,
                                               testsupport::HttpServer &server,
                                               const QByteArray &reportPath, int timeoutMs = 60000);
    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

private:
    QString m_program;
    bool m_headless;
    QTemporaryDir m_profile;
    QProcess m_process;
};

// Starts headless Chromium (fresh profile, extra arguments added) on url and waits, at most
// a minute, until the page asks server for reportPath; Chromium is ended either way.
std::optional<PageReport> openUntilReport(const QString &chromium, const QStringList &extra,
                                          const QUrl &url, testsupport::HttpServer &server,
                                          const QByteArray &reportPath);

} // namespace bench
