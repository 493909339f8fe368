// SPDX-License-Identifier: Apache-2.0
// The waiting loader reads the course's next lesson before it is asked for: the lesson then
// shown is the one asked for, whether prepared or not, and a lesson whose preparation failed is
// read again when asked for.
#include "LessonScreen.h"
#include "PlayerTestMain.h"
#include "RecordingHost.h"
#include "TestSupport.h"
#include "player/AC_1.h"
#include "player/Dispatcher.h"
#include "player/LessonPlayers.h"
#include "player/flash/FlashPlayer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using player::FlashPlayer;
using player::LessonPlayers;
using player::TAC_1_Form;

using lessonscreen::near;
using testsupport::screenPixel;
using testsupport::screenSize;

namespace {

struct Outcome
{
    bool shown = false;
    bool markShown = false; // the mark of the lesson asked for
    QString failure;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

class TestLessonPrepared : public QObject
{
    Q_OBJECT

    testsupport::InstalledTree m_tree;
    lessonscreen::RecordingHost m_host;
    lessonscreen::Stage m_stage;

    QString lessonPath(int code) const
    {
        return m_tree.filePath(QStringLiteral("BAK/%1.bak").arg(code));
    }

    // Asks window for the lesson of code as the main window does, puts it up until it shows
    // with its mark on the screen and closes it, or until it fails. Kept up, it is closed by
    // someone else, or after 20 s.
    static Outcome play(TAC_1_Form *window, int code, bool keptUp = false)
    {
        QSignalSpy shown(window, &TAC_1_Form::lessonShown);
        QSignalSpy ended(window, &TAC_1_Form::lessonEnded);
        const player::ExternalInterfaceCall request = player::LessonCall(code);
        window->ask(request.name, request.arguments);
        window->present();
        Outcome outcome;
        outcome.shown =
            QTest::qWaitFor([&] { return !shown.isEmpty() || !ended.isEmpty(); }, 20000) &&
            !shown.isEmpty();
        if (outcome.shown) {
            outcome.markShown = QTest::qWaitFor(
                [&] {
                    return near(screenPixel(lessonscreen::markPoint(screenSize())),
                                lessonscreen::markColour(code));
                },
                5000);
        }
        if (keptUp && outcome.shown && ended.isEmpty())
            ended.wait(20000);
        if (window->isUp())
            window->close();
        outcome.failure = window->failure();
        return outcome;
    }

    // A pool of one waiting window, started; prepared: the spy of its preparations.
    std::unique_ptr<LessonPlayers> startPlayers()
    {
        auto players = std::make_unique<LessonPlayers>(m_tree.folder(), FlashPlayer::Settings(),
                                                       m_host, &m_stage, 1);
        players->prepare();
        return players;
    }

private slots:
    void init() { QVERIFY(m_tree.copied()); }

    // The menu opens the course's first lesson: a waiting loader reads it before the request,
    // without running any of it, and the request only shows what it read: the file may be gone
    // by then. Any other lesson is read at its request, as ever.
    void preparedLessonIsTheOneShown_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("prepared");
        QTest::newRow("the prepared lesson, its file gone since") << 11 << true;
        QTest::newRow("another lesson") << 13 << false;
    }
    void preparedLessonIsTheOneShown()
    {
        QFETCH(int, code);
        QFETCH(bool, prepared);
        testsupport::RestoredFile first(lessonPath(11));
        QVERIFY(first.isValid());

        std::unique_ptr<LessonPlayers> players = startPlayers();
        QCOMPARE(players->nextLesson(), QStringLiteral("BAK/11.bak"));
        QCOMPARE(players->windows().size(), 1);
        QSignalSpy commands(players->windows().first()->player(), &FlashPlayer::fsCommand);
        QSignalSpy preparations(players.get(), &LessonPlayers::lessonPrepared);
        QVERIFY(preparations.wait(20000));
        QCOMPARE(preparations.first().at(0).toString(), QStringLiteral("BAK/11.bak"));
        QVERIFY(preparations.first().at(1).toBool());
        // Nothing of the lesson ran: it did not show, and the menu is what the student sees.
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.first().at(0).toString(), LessonPlayers::preparedCommand);
        QVERIFY(m_stage.showsInTheMiddle(m_stage.menu));
        QVERIFY(QFile::remove(lessonPath(11)));

        const QString file = QStringLiteral("BAK/%1.bak").arg(code);
        std::unique_ptr<TAC_1_Form> window(players->take(file));
        QCOMPARE(players->takenPrepared(), prepared);
        QCOMPARE(players->nextLesson(), LessonPlayers::lessonAfter(file));
        const Outcome outcome = play(window.get(), code);
        QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        QVERIFY(outcome.shown);
        QVERIFY(outcome.markShown);
    }

    // While a lesson is up, the window made to wait for the next one reads the lesson after
    // it, on the other site, and that lesson, asked for, is the one shown.
    void nextLessonIsPreparedWhileOneIsUp()
    {
        std::unique_ptr<LessonPlayers> players = startPlayers();
        QSignalSpy preparations(players.get(), &LessonPlayers::lessonPrepared);
        QVERIFY(preparations.wait(20000));

        std::unique_ptr<TAC_1_Form> first(players->take(QStringLiteral("BAK/11.bak")));
        QVERIFY(players->takenPrepared());
        connect(players.get(), &LessonPlayers::lessonPrepared, first.get(), [&] {
            if (preparations.size() == 2)
                first->close();
        });
        const Outcome outcome = play(first.get(), 11, true);
        QVERIFY(outcome.markShown);
        QCOMPARE(preparations.size(), 2);
        QCOMPARE(preparations.at(1).at(0).toString(), QStringLiteral("BAK/12.bak"));
        QVERIFY(preparations.at(1).at(1).toBool());
        const QString firstSite = first->player()->site();
        players->recycle(first.release());

        TAC_1_Form *second = players->take(QStringLiteral("BAK/12.bak"));
        QVERIFY(players->takenPrepared());
        QVERIFY(second->player()->site() != firstSite);
        const Outcome next = play(second, 12);
        QVERIFY2(next.failure.isEmpty(), qPrintable(next.failure));
        QVERIFY(next.markShown);
        players->recycle(second);
    }

    // A lesson whose preparation failed is read anew at its request: a file mended since
    // plays, one still broken fails as any broken lesson does.
    void failedPreparationLeavesTheRequest_data()
    {
        QTest::addColumn<bool>("mended");
        QTest::newRow("mended before the request") << true;
        QTest::newRow("still broken") << false;
    }
    void failedPreparationLeavesTheRequest()
    {
        QFETCH(bool, mended);
        testsupport::RestoredFile good(lessonPath(11));
        QVERIFY(good.isValid());
        QByteArray broken = good.original();
        broken[0] = char(broken[0] ^ 0x20);
        QVERIFY(writeFile(lessonPath(11), broken));

        std::unique_ptr<LessonPlayers> players = startPlayers();
        QSignalSpy preparations(players.get(), &LessonPlayers::lessonPrepared);
        QVERIFY(preparations.wait(20000));
        QCOMPARE(preparations.first().at(0).toString(), QStringLiteral("BAK/11.bak"));
        QVERIFY(!preparations.first().at(1).toBool());
        if (mended)
            QVERIFY(good.restore());

        std::unique_ptr<TAC_1_Form> window(players->take(QStringLiteral("BAK/11.bak")));
        QVERIFY(!players->takenPrepared());
        const Outcome outcome = play(window.get(), 11);
        QCOMPARE(outcome.shown, mended);
        QCOMPARE(outcome.markShown, mended);
        if (mended)
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        else
            QVERIFY2(outcome.failure.contains(QLatin1String("holds no Flash movie")),
                     qPrintable(outcome.failure));
    }
};

PLAYER_TEST_MAIN(TestLessonPrepared)
#include "tst_lessonprepared.moc"
