// SPDX-License-Identifier: Apache-2.0
#include "LessonScreen.h"
#include "PlayerCall.h"
#include "PlayerTestMain.h"
#include "TestSupport.h"
#include "course/LessonFile.h"
#include "player/Dispatcher.h"
#include "player/Main.h"
#include "player/flash/FlashBridge.h"
#include "player/flash/FlashPage.h"
#include "player/flash/FlashPlayer.h"
#include "player/flash/RendererWatch.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

using player::FlashPlayer;

namespace {

const QString lessonSource = QStringLiteral("BAK/23.bak");

// What the tree may take beyond the watch's bound before the lesson fails: the renderer's
// growth between two of the watch's samples, and the rest of the tree.
constexpr qint64 memoryBoundSlackMiB = 150;

QByteArray readMovie(const QString &name)
{
    QFile file(QStringLiteral(FAILURE_MOVIES_DIR) + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeLesson(const testsupport::TempFolder &folder, int code, const QByteArray &movie)
{
    QFile lesson(folder.filePath(QStringLiteral("BAK/%1.bak").arg(code)));
    return lesson.open(QIODevice::WriteOnly) &&
           lesson.write(lessons::shiftLesson(movie)) == movie.size();
}

// What this process writes to its standard error while it lives; echoed there afterwards.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        if (m_file.open()) {
            m_saved = dup(STDERR_FILENO);
            dup2(m_file.handle(), STDERR_FILENO);
        }
    }
    ~StderrCapture() { release(); }
    QString text()
    {
        release();
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    void release()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        QFile file(m_file.fileName());
        if (file.open(QIODevice::ReadOnly))
            std::fputs(file.readAll().constData(), stderr);
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// A lesson player as the lesson windows have it: the loader movie, shown, its first frame run.
std::unique_ptr<FlashPlayer> startLoader(const QString &folder)
{
    FlashPlayer::Settings settings;
    settings.ruffleFolder = QStringLiteral(VERADANE_RUFFLE_DIR);
    settings.site = QStringLiteral("lesson");
    settings.background = QColor(player::TMain_Form::menuBackground);
    auto fls =
        std::make_unique<FlashPlayer>(QStringLiteral(":/movies/Load1.swf"), settings, folder);
    QSignalSpy ready(fls.get(), &FlashPlayer::movieReady);
    fls->resize(1024, 768);
    fls->show();
    if (!fls->isMovieReady())
        ready.wait(30000);
    return fls;
}

bool sawCommand(const QSignalSpy &commands, const QString &command, const QString &args = {})
{
    for (const QList<QVariant> &sent : commands) {
        if (sent.at(0).toString() == command && (args.isNull() || sent.at(1).toString() == args))
            return true;
    }
    return false;
}

} // namespace

class TestLessonFailure : public QObject
{
    Q_OBJECT

private slots:
    // A lesson that cannot be played ends in movieFailed, with Ruffle's words on standard
    // error behind the lesson's name; one that plays, even one that throws once it runs as
    // Flash would let it, does not. "running" is the lesson's own word that it still plays.
    void lessonFailsOrPlays_data()
    {
        QTest::addColumn<QByteArray>("movie"); // empty: there is no lesson file
        QTest::addColumn<QString>("reason");   // a pattern; empty: the lesson plays
        QTest::addColumn<QString>("logged");   // a pattern of one line of standard error
        QTest::addColumn<bool>("fromLoader");  // veradane:lessonFailed came first
        QTest::addColumn<bool>("eatsMemory");  // the tree's peak is held to the memory bound

        const QByteArray good = readMovie(QStringLiteral("GoodLesson.swf"));
        const QString overBound = QStringLiteral("^the lesson used more than %1 MiB$")
                                      .arg(player::RendererWatch::boundMiB);
        // clang-format off
        QTest::newRow("a good lesson")
            << good << QString() << QString() << false << false;
        QTest::newRow("a lesson that throws on every frame once it runs")
            << readMovie(QStringLiteral("LateThrowingLesson.swf")) << QString()
            << "^BAK/23\\.bak: Error dispatching event \"enterFrame\": TypeError: Error #1009"
            << false << false;
        // The page's policy refuses the request before anything is sent.
        QTest::newRow("a lesson that asks for a web address on every frame")
            << readMovie(QStringLiteral("ConsoleLesson.swf")) << QString()
            << "^BAK/23\\.bak: Refused to connect to 'http://127\\.0\\.0\\.1:9/notes\\.txt' "
               "because it violates the following Content Security Policy directive"
            << false << false;
        QTest::newRow("a lesson that throws while it is built")
            << readMovie(QStringLiteral("ThrowingLesson.swf")) << "TypeError: Error #1009"
            << "^BAK/23\\.bak: Error running AVM2 construction .*Error #1009" << false << false;
        QTest::newRow("a lesson file that holds no movie")
            << QByteArray("These are a teacher's notes, not a movie.\n")
            << "holds no Flash movie" << "^BAK/23\\.bak: the lesson file holds no Flash movie"
            << true << false;
        QTest::newRow("a lesson movie cut short")
            << good.left(good.size() / 2) << "Unexpected EOF"
            << "^BAK/23\\.bak: Unexpected EOF when reading tag" << false << false;
        QTest::newRow("a lesson file that is missing")
            << QByteArray() << "cannot be read: Error #2032"
            << "^BAK/23\\.bak: the lesson file cannot be read" << true << false;
        // Its WebAssembly memory runs out about when the watch's bound is crossed.
        QTest::newRow("a lesson that allocates without end")
            << readMovie(QStringLiteral("AllocatingLesson.swf"))
            << "^Uncaught RuntimeError: unreachable$|" + overBound << QString() << false << true;
        QTest::newRow("a lesson that shows a new bitmap on every frame")
            << readMovie(QStringLiteral("BitmapLesson.swf")) << overBound
            << QString() << false << true;
        // clang-format on
    }
    void lessonFailsOrPlays()
    {
        QFETCH(QByteArray, movie);
        QFETCH(QString, reason);
        QFETCH(QString, logged);
        QFETCH(bool, fromLoader);
        QFETCH(bool, eatsMemory);

        testsupport::TempFolder folder;
        QVERIFY(QDir(folder.folder()).mkpath(QStringLiteral("BAK")));
        if (!movie.isEmpty())
            QVERIFY(writeLesson(folder, 23, movie));

        StderrCapture stderrText;
        std::unique_ptr<FlashPlayer> fls = startLoader(folder.folder());
        QVERIFY(fls->isMovieReady());
        QSignalSpy failed(fls.get(), &FlashPlayer::movieFailed);
        QSignalSpy commands(fls.get(), &FlashPlayer::fsCommand);
        testsupport::TreeMemoryPeak memory;
        connect(fls.get(), &FlashPlayer::movieFailed, this, [&memory] { memory.stop(); });
        fls->setSourceName(lessonSource);
        fls->setMemoryWatched(true);
        playertest::callFunction(*fls, player::LessonRequest(23));
        const bool settled = QTest::qWaitFor(
            [&] { return !failed.isEmpty() || sawCommand(commands, QStringLiteral("lesson")); },
            60000);
        memory.stop();
        const QString written = stderrText.text();
        QVERIFY(settled);

        if (reason.isEmpty()) {
            QVERIFY(sawCommand(commands, QStringLiteral("lesson"), QStringLiteral("running")));
            if (movie == readMovie(QStringLiteral("GoodLesson.swf")))
                QVERIFY(
                    sawCommand(commands, QStringLiteral("lessonFrameRate"), QStringLiteral("24")));
            QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        } else {
            QCOMPARE(failed.size(), 1);
            const QString said = failed.at(0).at(0).toString();
            QVERIFY2(said.contains(QRegularExpression(reason)), qPrintable(said));
            QCOMPARE(sawCommand(commands, QStringLiteral("veradane:lessonFailed"), said),
                     fromLoader);
            // Why it failed is on standard error, behind the lesson's name.
            const QRegularExpression why(
                QStringLiteral("^%1$").arg(QRegularExpression::escape(lessonSource + ": " + said)),
                QRegularExpression::MultilineOption);
            QVERIFY2(written.count(why) == 1, qPrintable(written));
            qInfo("the tree's memory: %lld MiB idle, at most %lld MiB until the lesson failed",
                  memory.idleMiB(), memory.peakMiB());
        }
        if (eatsMemory)
            QVERIFY2(memory.grownMiB() <= memoryBoundSlackMiB + player::RendererWatch::boundMiB,
                     qPrintable(QString::number(memory.grownMiB())));
        if (!logged.isEmpty()) {
            const QRegularExpression line(logged, QRegularExpression::MultilineOption);
            // A report comes once however often Ruffle repeats it.
            QCOMPARE(written.count(line), 1);
        }
    }

    // What the page's console says in error goes to standard error behind the lesson's name,
    // each of its lines once and no blank ones, whether the bridge reports it too or not.
    void consoleErrorsGoBehindTheLessonsName_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("lines"); // patterns of the lesson's lines, in order
        QTest::addColumn<bool>("bridged");      // the bridge reports the same words

        // clang-format off
        QTest::newRow("a script text the page's policy refuses")
            << "setTimeout('window.ran = 1', 0); 'asked'"
            << QStringList{"^BAK/23\\.bak: Refused to evaluate a string as JavaScript because "
                           "'unsafe-eval' is not an allowed source of script"}
            << false;
        QTest::newRow("an error of several lines, blank ones among them")
            << "console.error('first\\n\\n  \\nsecond'); 'asked'"
            << QStringList{"^BAK/23\\.bak: first$", "^BAK/23\\.bak: second$"} << true;
        // clang-format on
    }
    void consoleErrorsGoBehindTheLessonsName()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, lines);
        QFETCH(bool, bridged);

        testsupport::TempFolder folder;
        QVERIFY(QDir(folder.folder()).mkpath(QStringLiteral("BAK")));
        std::unique_ptr<FlashPlayer> fls = startLoader(folder.folder());
        QVERIFY(fls->isMovieReady());
        fls->setSourceName(lessonSource);
        auto *page = qobject_cast<player::FlashPage *>(fls->page());
        auto *bridge = fls->findChild<player::FlashBridge *>();
        QVERIFY(page && bridge);
        StderrCapture stderrText;
        QSignalSpy logged(page, &player::FlashPage::consoleError);
        QSignalSpy reported(bridge, &player::FlashBridge::reported);
        page->runJavaScript(script);
        QVERIFY(logged.wait(10000));
        if (bridged) {
            QVERIFY(reported.count() > 0 || reported.wait(10000));
            // The player takes the bridge's reports queued.
            QCoreApplication::processEvents();
        }
        const QString written = stderrText.text();

        QStringList ours;
        for (const QString &line : written.split(QLatin1Char('\n'))) {
            QVERIFY2(!line.contains(QLatin1String("veradane.player.page")), qPrintable(written));
            if (line.startsWith(lessonSource))
                ours.append(line);
        }
        QVERIFY2(ours.size() == lines.size(), qPrintable(written));
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(ours.at(i).contains(QRegularExpression(lines.at(i))), qPrintable(ours.at(i)));
        QVERIFY2(!written.contains(QLatin1String("\n\n")), qPrintable(written));
    }

    // Behind the lesson shows the lesson's own background colour; before it, the menu's, not
    // the loader's white.
    void showsTheLessonsBackground_data()
    {
        QTest::addColumn<QString>("movie");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("compressed")
            << "BackgroundLesson.swf" << QByteArray("CWS") << QColor(0x6A, 0x1B, 0x9A);
        QTest::newRow("not compressed")
            << "BackgroundLessonPlain.swf" << QByteArray("FWS") << QColor(0x1B, 0x9A, 0x6A);
    }
    // The loader reports a lesson shown from the lesson's first frame: one that leaves at
    // once is stopped, as the host stops it, before the Loader could complete.
    void lessonThatLeavesAtOnceIsShown()
    {
        testsupport::TempFolder folder;
        QVERIFY(QDir(folder.folder()).mkpath(QStringLiteral("BAK")));
        QVERIFY(writeLesson(folder, 23, readMovie(QStringLiteral("LeavingLesson.swf"))));
        std::unique_ptr<FlashPlayer> fls = startLoader(folder.folder());
        QVERIFY(fls->isMovieReady());
        QSignalSpy commands(fls.get(), &FlashPlayer::fsCommand);
        connect(fls.get(), &FlashPlayer::fsCommand, this, [&fls](const QString &command) {
            if (command == QLatin1String("Class"))
                fls->suspend();
        });
        playertest::callFunction(*fls, player::LessonRequest(23));
        QTRY_VERIFY_WITH_TIMEOUT(sawCommand(commands, QStringLiteral("veradane:lessonShown")),
                                 15000);
        QVERIFY(sawCommand(commands, QStringLiteral("Class"), QStringLiteral("Class12")));
    }
    void showsTheLessonsBackground()
    {
        QFETCH(QString, movie);
        QFETCH(QByteArray, signature);
        QFETCH(QColor, colour);
        const QByteArray bytes = readMovie(movie);
        QCOMPARE(bytes.left(3), signature);

        testsupport::TempFolder folder;
        QVERIFY(QDir(folder.folder()).mkpath(QStringLiteral("BAK")));
        QVERIFY(writeLesson(folder, 23, bytes));
        std::unique_ptr<FlashPlayer> fls = startLoader(folder.folder());
        QVERIFY(fls->isMovieReady());
        const QPoint inside = fls->mapToGlobal(QPoint(fls->width() / 2, fls->height() / 2));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return lessonscreen::near(testsupport::screenPixel(inside),
                                          QColor(player::TMain_Form::menuBackground));
            },
            5000));
        QSignalSpy commands(fls.get(), &FlashPlayer::fsCommand);
        playertest::callFunction(*fls, player::LessonRequest(23));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return sawCommand(commands, QStringLiteral("lesson"), QStringLiteral("running"));
            },
            30000));
        QVERIFY(QTest::qWaitFor(
            [&] { return lessonscreen::near(testsupport::screenPixel(inside), colour); }, 5000));
    }

    // A player whose Ruffle stopped gets a new page when the movie is started again, and
    // then plays the next lesson.
    void playsAgainAfterRuffleStopped()
    {
        testsupport::TempFolder folder;
        QVERIFY(QDir(folder.folder()).mkpath(QStringLiteral("BAK")));
        QVERIFY(writeLesson(folder, 23, readMovie(QStringLiteral("AllocatingLesson.swf"))));
        QVERIFY(writeLesson(folder, 24, readMovie(QStringLiteral("GoodLesson.swf"))));

        std::unique_ptr<FlashPlayer> fls = startLoader(folder.folder());
        QVERIFY(fls->isMovieReady());
        QSignalSpy failed(fls.get(), &FlashPlayer::movieFailed);
        QSignalSpy ready(fls.get(), &FlashPlayer::movieReady);
        QSignalSpy commands(fls.get(), &FlashPlayer::fsCommand);
        playertest::callFunction(*fls, player::LessonRequest(23));
        QVERIFY(failed.wait(60000));

        fls->gotoFrame(QStringLiteral("_root"), 0);
        QVERIFY(ready.wait(30000));
        playertest::callFunction(*fls, player::LessonRequest(24));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return sawCommand(commands, QStringLiteral("lesson"), QStringLiteral("running"));
            },
            30000));
        QCOMPARE(failed.size(), 1);
    }
};

PLAYER_TEST_MAIN(TestLessonFailure)
#include "tst_lessonfailure.moc"
