// SPDX-License-Identifier: Apache-2.0
#include "LessonCheck.h"

#include "course/LessonTable.h"
#include "player/AC_1.h"
#include "player/Dispatcher.h"
#include "player/flash/ExternalInterfaceXml.h"
#include "player/flash/FlashPlayer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using player::FlashPlayer;

namespace lessons {

namespace {

// What became of one lesson.
struct Outcome
{
    bool shown = false;
    QString failure; // empty when it did not fail
};

// The loader's player on a widget that is shown but never on the screen (a page with no
// shown view never ticks), playing the lesson file BAK/<code>.bak of folder as the player
// does: asked once the loader runs, then given the player's bound to show.
Outcome play(const QString &folder, int code, const QString &name, const CheckOptions &options)
{
    FlashPlayer::Settings settings;
    settings.ruffleFolder = options.ruffleFolder;
    settings.site = QStringLiteral("lesson");
    FlashPlayer fls(QStringLiteral(":/movies/Load1.swf"), settings, folder);
    fls.setSourceName(name);
    fls.setRole(QStringLiteral("lesson ") + name);
    fls.setAttribute(Qt::WA_DontShowOnScreen);
    fls.resize(1024, 768);
    fls.show();

    Outcome outcome;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&fls, &FlashPlayer::movieFailed, &loop, [&](const QString &reason) {
        outcome.failure = reason;
        loop.quit();
    });
    QObject::connect(&fls, &FlashPlayer::fsCommand, &loop, [&](const QString &command) {
        if (command != player::TAC_1_Form::lessonShownCommand || outcome.shown)
            return;
        outcome.shown = true;
        bound.start(options.playMs);
    });
    // A lesson whose page stops answering fails as it would in the player.
    fls.watchForHang(true);
    fls.setMemoryWatched(true);
    const player::ExternalInterfaceCall request = player::LessonCall(code);
    fls.call(request.name, request.arguments, [&](bool ok, const QJsonValue &, const QString &) {
        if (!outcome.failure.isEmpty())
            return;
        if (!ok) {
            outcome.failure = QStringLiteral("the loader movie did not start");
            loop.quit();
            return;
        }
        bound.start(outcome.shown ? options.playMs : options.showTimeoutMs);
    });
    loop.exec();
    return outcome;
}

} // namespace

int checkLessons(const QStringList &files, const CheckOptions &options, QTextStream &out,
                 QTextStream &err)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir(folder.path()).mkpath(QStringLiteral("BAK"))) {
        err << "lessonpack: cannot make a temporary folder\n";
        return 1;
    }
    const QString root = folder.path() + QLatin1Char('/');
    const QList<int> codes = lessonCodes();
    int failed = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        // The player serves only the course's lesson files; each file takes the place of one.
        const int code = codes.at(i % codes.size());
        const QString served = root + lessonFilePath(code);
        QFile::remove(served);
        if (!QFile::copy(file, served)) {
            out << file << ": cannot be read\n";
            ++failed;
            continue;
        }
        out.flush();
        const Outcome outcome = play(root, code, file, options);
        if (!outcome.failure.isEmpty())
            out << file << ": failed: " << outcome.failure << '\n';
        else if (outcome.shown)
            out << file << ": shown, played " << options.playMs / 1000.0 << " s\n";
        else
            out << file << ": not shown within " << options.showTimeoutMs / 1000 << " s\n";
        if (!outcome.failure.isEmpty() || !outcome.shown)
            ++failed;
        out.flush();
    }
    if (failed > 0) {
        err << "lessonpack: " << failed << " of " << files.size() << " lessons failed\n";
        return 1;
    }
    return 0;
}

} // namespace lessons
