#include "Chromium.h"

#include "HttpServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

namespace bench {

QStringList chromiumArguments(const QString &profileDir)
{
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--user-data-dir=") + profileDir};
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

std::optional<PageReport> openUntilReport(const QString &chromium, const QStringList &extra,
                                          const QUrl &url, testsupport::HttpServer &server,
                                          const QByteArray &reportPath)
{
    QTemporaryDir profile;
    const QStringList arguments = chromiumArguments(profile.path()) << extra << url.toString();

    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.setStandardOutputFile(QProcess::nullDevice());
    QEventLoop loop;
    QElapsedTimer timer;
    std::optional<PageReport> report;
    const auto connection =
        QObject::connect(&server, &testsupport::HttpServer::requestReceived,
                         [&](const testsupport::HttpServer::Request &request) {
                             if (request.path == reportPath && !report) {
                                 report = PageReport{timer.nsecsElapsed() / 1e6, request.query};
                                 loop.quit();
                             }
                         });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    timer.start();
    browser.start(chromium, arguments);
    loop.exec();
    QObject::disconnect(connection);
    browser.terminate();
    if (!browser.waitForFinished(10000)) {
        browser.kill();
        browser.waitForFinished(5000);
    }
    // Chromium leaves read-only files in its profile, which QTemporaryDir cannot remove.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("u+w"), profile.path()});
    return report;
}

} // namespace bench
