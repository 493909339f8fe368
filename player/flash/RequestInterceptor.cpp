// SPDX-License-Identifier: Apache-2.0
#include "RequestInterceptor.h"

#include "CourseSchemeHandler.h"

#include <QLoggingCategory>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace player {

// The category's threshold is QtWarningMsg, so the qCInfo lines below print nothing until a
// logging rule turns info on for it.
Q_LOGGING_CATEGORY(lcSeal, "veradane.player.seal", QtWarningMsg)

bool RequestInterceptor::isAllowed(const QUrl &url)
{
    // QUrl keeps the scheme in lower case, so "DATA:" passes like "data:".
    const QString scheme = url.scheme();
    return scheme == QLatin1String(CourseSchemeHandler::scheme) ||
           scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

void RequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // Leaving info untouched lets the request go on as it is.
    if (isAllowed(info.requestUrl()))
        return;
    // Not a warning: a movie may ask for addresses in a loop.
    qCInfo(lcSeal).noquote() << "blocked" << info.requestMethod() << info.requestUrl().toString();
    info.block(true);
}

void sealProfile(QWebEngineProfile *profile)
{
    // The profile does not own its interceptor, so making the profile its parent is what gets it
    // deleted, and not before the profile goes.
    profile->setUrlRequestInterceptor(new RequestInterceptor(profile));
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest *download) {
                         qCInfo(lcSeal).noquote()
                             << "download cancelled" << download->url().toString();
                         download->cancel();
                     });
}

} // namespace player
