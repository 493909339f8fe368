// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QRgb>
#include <QUrl>

class QScreen;
class QString;

namespace testsupport {
class HttpServer;
}

namespace bench {

// Serves the menu anchor on server: the page, the player's Ruffle settings, the menu movie,
// Ruffle's files from the installed tree and the system's CJK font, as the player has them;
// a request for /done is answered with 204. Returns the page's address with its font name.
QUrl serveMenuAnchor(testsupport::HttpServer &server, const QString &page, const QString &movie,
                     const QString &stage);

// The menu movie's first frame is on the screen: the banner and the gold bar below it that
// its first-frame script draws. banner: the colour found where the banner goes.
bool menuDrawn(QScreen *screen, QRgb *banner = nullptr);

} // namespace bench
