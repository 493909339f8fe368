// SPDX-License-Identifier: Apache-2.0
#include "Chromium.h"

#include "HttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

namespace bench {

// Launches Chromium on a throwaway profile and, on request, times it until the page reports back.
// openUntilReport wraps one ChromiumProcess, whose startUntilReport starts the browser and runs an
// event loop until the server signals the report path or the time is up. The destructor then ends
// the browser and clears the profile, so the browser's shutdown is not in the reported time.
QStringList chromiumArguments(const QString &profileDir, bool headless)
{
    QStringList arguments{QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--user-data-dir=") + profileDir};
    if (headless)
        arguments.prepend(QStringLiteral("--headless"));
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

QString windowSizeArgument()
{
    // Needs a QGuiApplication, without which there is no primary screen. A 1920 by 1080 screen
    // gives --window-size=1920,1080.
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height());
}

ChromiumProcess::ChromiumProcess(const QString &chromium, bool headless)
    : m_program(chromium), m_headless(headless)
{
    // Merging sends the error output along with the standard output, so the null device below
    // swallows both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
}

ChromiumProcess::~ChromiumProcess()
{
    // Asks the browser to close by itself first; the kill follows if it has not ended after ten
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Chromium leaves read-only files in its profile, which QTemporaryDir cannot remove, and
    // its helper processes may still write there for a moment after the browser has ended.
    for (int attempt = 0; attempt < 25; ++attempt) {
        QProcess::execute(QStringLiteral("chmod"),
                          {QStringLiteral("-Rf"), QStringLiteral("u+w"), m_profile.path()});
        // False when anything is left in the folder; the next attempt then repeats the chmod as
        // well, for files written in the meantime.
        if (QDir(m_profile.path()).removeRecursively())
            break;
        // 25 attempts with 200 ms between them bound the clean-up to about five seconds of
        // sleeping.
        QThread::msleep(200);
    }
}

void ChromiumProcess::start(const QStringList &extra, const QUrl &url)
{
    m_process.start(m_program, chromiumArguments(m_profile.path(), m_headless)
                                   << extra << url.toString());
    m_process.waitForStarted();
}

std::optional<PageReport> ChromiumProcess::startUntilReport(const QStringList &extra,
                                                            const QUrl &url,
                                                            testsupport::HttpServer &server,
                                                            const QByteArray &reportPath,
                                                            int timeoutMs)
{
    QEventLoop loop;
    QElapsedTimer timer;
    std::optional<PageReport> report;
    // Connected before the browser starts, so that no request can arrive unheard.
    const auto connection =
        QObject::connect(&server, &testsupport::HttpServer::requestReceived,
                         [&](const testsupport::HttpServer::Request &request) {
                             // The first report counts; a repeated one changes neither the time
                             // nor the query.
                             if (request.path == reportPath && !report) {
                                 report = PageReport{timer.nsecsElapsed() / 1e6, request.query};
                                 loop.quit();
                             }
                         });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    timer.start();
    start(extra, url);
    // Returns on the report or on the timeout; after a timeout report is still empty, which is how
    // the caller tells them apart.
    loop.exec();
    // The handler refers to loop, timer and report, which end with this call, while the server may
    // serve further runs.
    QObject::disconnect(connection);
    return report;
}

std::optional<PageReport> openUntilReport(const QString &chromium, const QStringList &extra,
                                          const QUrl &url, testsupport::HttpServer &server,
                                          const QByteArray &reportPath)
{
    ChromiumProcess browser(chromium, true);
    return browser.startUntilReport(extra, url, server, reportPath);
}

} // namespace bench
