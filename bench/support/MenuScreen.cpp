// SPDX-License-Identifier: Apache-2.0
#include "MenuScreen.h"

#include "HttpServer.h"
#include "XScreen.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QUrlQuery>

namespace bench {

// Sets up the menu page for a browser and recognises the drawn menu on the screen. serveMenuAnchor
// registers the files on the server and returns the address to open, with the font name in its
// query. menuDrawn is separate from that: it reads screen pixels, and is cheap enough to be
// polled.
QUrl serveMenuAnchor(testsupport::HttpServer &server, const QString &page, const QString &movie,
                     const QString &stage)
{
    auto serveFile = [&](const QByteArray &path, const QString &file, const QByteArray &type) {
        QFile source(file);
        testsupport::HttpServer::Response response;
        response.contentType = type;
        // A file that cannot be opened is served with an empty body; no error is raised here.
        response.body = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        server.serve(path, response);
    };
    serveFile("/", page, "text/html; charset=utf-8");
    serveFile("/ruffle-config.js", QStringLiteral(VERADANE_RUFFLE_CONFIG), "text/javascript");
    serveFile("/Menu.swf", movie, "application/x-shockwave-flash");
    const QDir ruffle(stage + QStringLiteral("ruffle"));
    for (const QString &name : ruffle.entryList(QDir::Files)) {
        // Browsers compile WebAssembly while it streams in only if it comes as application/wasm.
        serveFile("/ruffle/" + name.toUtf8(), ruffle.filePath(name),
                  name.endsWith(QLatin1String(".wasm")) ? "application/wasm" : "text/javascript");
    }
    // The player's own face, so that the anchor reads and keeps what the player does.
    serveFile("/fonts/cjk", QStringLiteral(VERADANE_CJK_FACE), "application/octet-stream");
    testsupport::HttpServer::Response done;
    done.status = 204;
    server.serve("/done", done);
    QUrl url = server.url(QStringLiteral("/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fontname"), QStringLiteral(VERADANE_CJK_FACE_NAME));
    url.setQuery(query);
    return url;
}

bool menuDrawn(QScreen *screen, QRgb *banner)
{
    const QSize size = screen->geometry().size();
    const QPoint top = testsupport::stageToScreen({20, 100}, size);
    const QPoint bar = testsupport::stageToScreen({20, 204}, size);
    // One column from stage point (20, 100) down to (20, 204), both ends included: 105 rows at a
    // scale of 1. A single grab shows both colours at the same moment.
    const QImage strip =
        screen->grabWindow(0, top.x(), top.y(), 1, bar.y() - top.y() + 1).toImage();
    // A failed grab gives an empty image. banner is then left as the caller set it.
    if (strip.height() < 2)
        return false;
    // Drops the alpha byte, so 0xFF1F3A5F becomes 0x1F3A5F and compares with plain RGB constants.
    if (banner)
        *banner = strip.pixel(0, 0) & 0xFFFFFF;
    return strip.pixelColor(0, 0) == QColor(0x1F, 0x3A, 0x5F) &&
           strip.pixelColor(0, strip.height() - 1) == QColor(0xE0, 0xA5, 0x26);
}

} // namespace bench
