// SPDX-License-Identifier: Apache-2.0
#include "CourseSchemeHandler.h"

#include "CjkFont.h"
#include "course/LessonTable.h"
#include "webengine/FlashStartUp.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWebEngineUrlRequestJob>

namespace player {

const QByteArray CourseSchemeHandler::scheme(webengine::courseScheme);
const QString CourseSchemeHandler::host = QStringLiteral("player");
const QString CourseSchemeHandler::lessonHost = QStringLiteral("lesson");
const QString CourseSchemeHandler::otherLessonHost = QStringLiteral("lesson2");

namespace {

const QString bridgeResource = QStringLiteral(":/player/bridge.html");
const QString fontUrlPath = QStringLiteral("/fonts/cjk");

// A plain file name: no separators, no dot segments, nothing that needs decoding.
bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

QByteArray mimeTypeOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".js")))
        return QByteArrayLiteral("text/javascript");
    if (name.endsWith(QLatin1String(".wasm")))
        return QByteArrayLiteral("application/wasm");
    if (name.endsWith(QLatin1String(".swf")))
        return QByteArrayLiteral("application/x-shockwave-flash");
    return QByteArrayLiteral("application/octet-stream");
}

} // namespace

CourseSchemeHandler::CourseSchemeHandler(const Files &files, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_files(files)
{
    if (!files.movieResource.isEmpty())
        addMovie(files.movieResource);
    // The runtime's files are fixed when the player starts; later additions are not served.
    const QDir ruffle(files.ruffleFolder);
    const QStringList names =
        ruffle.entryList({QStringLiteral("*.js"), QStringLiteral("*.wasm")}, QDir::Files);
    for (const QString &name : names) {
        if (isPlainName(name))
            m_ruffleNames.insert(name);
    }
}

QString CourseSchemeHandler::addMovie(const QString &movieResource)
{
    const QString name = QFileInfo(movieResource).fileName();
    if (!m_movies.contains(name))
        m_movies.insert(name, movieResource);
    return name;
}

QUrl CourseSchemeHandler::url(const QString &path, const QString &urlHost)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(urlHost);
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    return url;
}

QString CourseSchemeHandler::fontPath() const
{
    return m_files.fontFile.isEmpty() ? QString() : fontUrlPath;
}

bool CourseSchemeHandler::isServedHost(const QString &urlHost)
{
    return urlHost == host || urlHost == lessonHost || urlHost == otherLessonHost;
}

CourseSchemeHandler::Target CourseSchemeHandler::resolve(const QUrl &url) const
{
    if (!url.isValid() || url.scheme() != QLatin1String(scheme) || !isServedHost(url.host()) ||
        !url.userInfo().isEmpty() || url.port() != -1 || url.hasFragment())
        return {};
    // The raw form: anything percent-encoded is refused, except the lesson request's own
    // backslashes and trailing blank.
    const QString path = url.path(QUrl::FullyEncoded);

    if (path == QLatin1String("/") || path == QLatin1String("/bridge.html"))
        return {bridgeResource, QByteArrayLiteral("text/html; charset=utf-8")};
    if (url.hasQuery())
        return {};
    // The page's own copy of the web channel's script: a profile's scripts are not given to
    // the renderer that replaces one that ended.
    if (path == QLatin1String("/qwebchannel.js"))
        return {QStringLiteral(":/qtwebchannel/qwebchannel.js"),
                QByteArrayLiteral("text/javascript")};
    // The page's policy runs no inline script, so its scripts are files of their own.
    for (const QLatin1String name :
         {QLatin1String("/fetch-shim.js"), QLatin1String("/repeated-frames.js"),
          QLatin1String("/ruffle-config.js"), QLatin1String("/bridge.js")}) {
        if (path == name)
            return {QStringLiteral(":/player") + name, QByteArrayLiteral("text/javascript")};
    }

    if (path.startsWith(QLatin1String("/ruffle/"))) {
        const QString name = path.mid(8);
        if (m_ruffleNames.contains(name))
            return {m_files.ruffleFolder + name, mimeTypeOf(name)};
        return {};
    }
    if (path == fontUrlPath && !m_files.fontFile.isEmpty())
        return {m_files.fontFile, QByteArrayLiteral("application/octet-stream")};
    const QString movie = path.mid(1);
    if (m_movies.contains(movie) && isPlainName(movie))
        return {m_movies.value(movie), mimeTypeOf(movie)};

    // The loader asks for "BAK\\NN.bak " relative to itself; depending on how the URL was
    // built the backslashes arrive as slashes or encoded, doubled, with or without the blank.
    static const QRegularExpression lesson(
        QStringLiteral("^/BAK(?:/|\\\\|%5[Cc]){1,2}([0-9]{2})\\.bak(?:%20| )?$"));
    const QRegularExpressionMatch match = lesson.match(path);
    const int code = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (match.hasMatch() && lessons::lessonCodes().contains(code))
        return {m_files.folder + lessons::lessonFilePath(code),
                QByteArrayLiteral("application/octet-stream")};
    return {};
}

void CourseSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != QByteArrayLiteral("GET")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const Target target = resolve(job->requestUrl());
    if (target.path.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (target.path == m_files.fontFile) {
        const QByteArray face = sharedFontFace(m_files.fontFile, m_files.fontIndex);
        if (face.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(face);
        buffer->open(QIODevice::ReadOnly);
        job->reply(target.mimeType, buffer);
        return;
    }
    auto *file = new QFile(target.path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(target.mimeType, file);
}

} // namespace player
