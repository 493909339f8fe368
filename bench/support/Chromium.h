#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

class QUrl;

namespace testsupport {
class HttpServer;
}

namespace bench {

// Headless Chromium on this closed network, with a fresh profile in profileDir; the
// sandbox is turned off only for root, where Chromium cannot start with it.
QStringList chromiumArguments(const QString &profileDir);

struct PageReport
{
    double elapsedMs = 0; // from starting Chromium to the report
    QByteArray query;     // what the page sent with it
};

// Starts Chromium (fresh profile, extra arguments added) on url and waits, at most a
// minute, until the page asks server for reportPath; Chromium is ended either way.
std::optional<PageReport> openUntilReport(const QString &chromium, const QStringList &extra,
                                          const QUrl &url, testsupport::HttpServer &server,
                                          const QByteArray &reportPath);

} // namespace bench
