// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace player {

// Lets a page's requests reach our scheme and the data: and blob: URLs that Ruffle makes of
// bytes it already holds; every other request (the web, the LAN, files) is blocked.
class RequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    static bool isAllowed(const QUrl &url);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};

// Seals a profile that shows lesson pages: requests go only where RequestInterceptor lets
// them, and downloads are cancelled.
void sealProfile(QWebEngineProfile *profile);

} // namespace player
