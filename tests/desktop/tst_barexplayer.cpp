#include "DesktopSupport.h"
#include "LessonFile.h"
#include "XScreen.h"

#include "player/Texts.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace desktop;
using lessonscreen::near;

namespace {

// The silent lesson's background (see movies/SilentLesson.hx and CMakeLists.txt).
const QColor kSilentLesson(0x8E, 0x44, 0xAD);

PlayerScreen primary()
{
    return PlayerScreen(QRect(QPoint(0, 0), testsupport::screenSize()));
}

bool silentLessonShown()
{
    const QPoint centre = QRect(QPoint(0, 0), testsupport::screenSize()).center();
    return QTest::qWaitFor([&] { return near(testsupport::screenPixel(centre), kSilentLesson); },
                           30000);
}

// The first lesson is one that sends no command: only the system's close ends it.
bool putSilentLesson(const InstalledPlayer &player)
{
    QFile movie(QStringLiteral(SILENT_LESSON_SWF));
    QFile lesson(player.filePath(QStringLiteral("BAK/11.bak")));
    if (!movie.open(QIODevice::ReadOnly) ||
        !lesson.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = lessons::shiftLesson(movie.readAll());
    return lesson.write(bytes) == bytes.size();
}

// The player's window, once the X server gives it the keyboard.
QString focusedPlayerWindow(qint64 pid)
{
    const QString window = testsupport::waitForWindow(QStringLiteral("Veradane"), 30000, pid);
    if (window.isEmpty() ||
        !QTest::qWaitFor(
            [&] {
                return testsupport::xdotoolOutput({QStringLiteral("getwindowfocus")}) == window;
            },
            30000))
        return {};
    return window;
}

} // namespace

// The installed player on an X server without a window manager, as a kiosk runs it.
class TestBareXPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(testsupport::xdotoolOutput({QStringLiteral("search"), QStringLiteral("--name"),
                                             QStringLiteral("openbox")})
                     .isEmpty(),
                 "a window manager runs");
    }

    void systemCloseWithoutWindowManager_data()
    {
        QTest::addColumn<bool>("inALesson");
        QTest::newRow("on the menu: the program ends") << false;
        QTest::newRow("in a lesson with no command: the menu, then the end") << true;
    }

    // Nothing else answers Alt+F4 here: the player takes it as the system's close.
    void systemCloseWithoutWindowManager()
    {
        QFETCH(bool, inALesson);
        InstalledPlayer player;
        QVERIFY(player.ready());
        QVERIFY(putSilentLesson(player));
        player.start();
        const PlayerScreen screen = primary();
        QVERIFY(screen.menuShown());
        QVERIFY(!focusedPlayerWindow(player.process().processId()).isEmpty());
        if (inALesson) {
            QVERIFY(pressKeys(QStringLiteral("Return")));
            QVERIFY(silentLessonShown());
            QVERIFY(pressKeys(QStringLiteral("alt+F4")));
            QVERIFY(screen.menuShown());
            QCOMPARE(player.process().state(), QProcess::Running);
        }
        QVERIFY(pressKeys(QStringLiteral("alt+F4")));
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
    }

    void windowDestroyedByForce_data()
    {
        QTest::addColumn<bool>("inALesson");
        QTest::newRow("on the menu") << false;
        QTest::newRow("in a lesson") << true;
    }

    // With its window gone nothing of the player can be seen or reached: it ends, and says so.
    void windowDestroyedByForce()
    {
        QFETCH(bool, inALesson);
        InstalledPlayer player;
        QVERIFY(player.ready());
        QVERIFY(putSilentLesson(player));
        player.start();
        const PlayerScreen screen = primary();
        QVERIFY(screen.menuShown());
        const QString window = focusedPlayerWindow(player.process().processId());
        QVERIFY(!window.isEmpty());
        if (inALesson) {
            QVERIFY(pressKeys(QStringLiteral("Return")));
            QVERIFY(silentLessonShown());
        }
        QVERIFY(testsupport::xdotool({QStringLiteral("windowclose"), window}));
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 1);
        const QString errors = player.errors();
        QVERIFY2(errors.contains(player::texts::windowDestroyed()), qPrintable(errors));
    }
};

QTEST_MAIN(TestBareXPlayer)
#include "tst_barexplayer.moc"
