// SPDX-License-Identifier: Apache-2.0
// The players' request-to-file mapping: whatever URL a page asks for, the handler answers with
// one of its fixed files or refuses; from the program's folder, only the course's seventeen
// lesson files BAK/NN.bak.
//
// Input: a URL as text, taken as a whole URL and as a path on each host.

#include "course/LessonTable.h"
#include "player/flash/CourseSchemeHandler.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using player::CourseSchemeHandler;

namespace {

struct Fixture
{
    CourseSchemeHandler *handler = nullptr;
    QSet<QString> allowed;
};

Fixture *fixture;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The handler lists the runtime's files once, when it is made; the folder can go then.
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/app/");
    if (!QDir().mkpath(root + QStringLiteral("ruffle")))
        abort();
    for (const char *name : {"ruffle.js", "core.ruffle.wasm", "..hidden.js", "notes.txt"}) {
        QFile file(root + QStringLiteral("ruffle/") + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly))
            abort();
    }

    CourseSchemeHandler::Files files;
    files.movieResource = QStringLiteral(":/movies/Menu.swf");
    files.ruffleFolder = root + QStringLiteral("ruffle/");
    files.fontFile = root + QStringLiteral("font.ttc");
    files.folder = root;
    fixture = new Fixture;
    fixture->handler = new CourseSchemeHandler(files);
    fixture->handler->addMovie(QStringLiteral(":/testmovies/Probe.swf"));

    QSet<QString> &allowed = fixture->allowed;
    allowed << QStringLiteral(":/player/bridge.html") << QStringLiteral(":/player/bridge.js")
            << QStringLiteral(":/qtwebchannel/qwebchannel.js")
            << QStringLiteral(":/player/fetch-shim.js") << files.movieResource
            << QStringLiteral(":/testmovies/Probe.swf")
            << files.ruffleFolder + QStringLiteral("ruffle.js")
            << files.ruffleFolder + QStringLiteral("core.ruffle.wasm") << files.fontFile;
    const QList<int> codes = lessons::lessonCodes();
    if (codes.size() != 17)
        abort();
    for (int code : codes)
        allowed << root + QStringLiteral("BAK/%1.bak").arg(code, 2, 10, QLatin1Char('0'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QUrl> urls{QUrl(text), QUrl(text, QUrl::StrictMode), CourseSchemeHandler::url(text),
                           CourseSchemeHandler::url(text, CourseSchemeHandler::lessonHost),
                           CourseSchemeHandler::url(text, CourseSchemeHandler::otherLessonHost)};
    for (const QUrl &url : urls) {
        const CourseSchemeHandler::Target target = fixture->handler->resolve(url);
        if (target.path.isEmpty())
            continue;
        if (!fixture->allowed.contains(target.path) || target.mimeType.isEmpty()) {
            fprintf(stderr, "%s is answered with %s\n", qPrintable(url.toString()),
                    qPrintable(target.path));
            abort();
        }
    }
    return 0;
}
