// SPDX-License-Identifier: Apache-2.0
#include "DesktopSupport.h"
#include "XScreen.h"
#include "course/LessonFile.h"

#include "player/Texts.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace desktop;
using lessonscreen::near;

namespace {

// The silent lessons' backgrounds: the ActionScript 3 movie's (see movies/SilentLesson.hx and
// CMakeLists.txt) and the Flash 8 movie's, made below.
const QColor kSilentAs3(0x8E, 0x44, 0xAD);
const QColor kSilentFlash8(0x2E, 0x8B, 0x57);

PlayerScreen primary()
{
    return PlayerScreen(QRect(QPoint(0, 0), testsupport::screenSize()));
}

bool silentLessonShown(const QColor &background)
{
    const QPoint centre = QRect(QPoint(0, 0), testsupport::screenSize()).center();
    return QTest::qWaitFor([&] { return near(testsupport::screenPixel(centre), background); },
                           30000);
}

// A Flash 8 movie of the ActionScript 1 and 2 kind, as the oldest lessons are, with no script
// at all: a 1024 x 768 stage, its background colour and one frame.
QByteArray flash8Movie(const QColor &background)
{
    // The stage's rectangle in twips, each of its four values in 16 bits, after 5 bits of size.
    const quint64 bits = (quint64(16) << 59) | (quint64(0) << 43) | (quint64(1024 * 20) << 27) |
                         (quint64(0) << 11) | (quint64(768 * 20) >> 5);
    QByteArray body;
    for (int shift = 56; shift >= 0; shift -= 8)
        body.append(char((bits >> shift) & 0xFF));
    body.append(char(((768 * 20) & 0x1F) << 3));
    body.append("\x00\x18\x01\x00", 4); // 24 frames a second, one frame
    // SetBackgroundColor, ShowFrame, End: a tag's code in the upper ten bits, its length below.
    body.append("\x43\x02", 2);
    body.append(char(background.red()))
        .append(char(background.green()))
        .append(char(background.blue()));
    body.append("\x40\x00\x00\x00", 4);
    QByteArray movie("FWS\x08", 4);
    const quint32 length = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i)
        movie.append(char((length >> (8 * i)) & 0xFF));
    return movie + body;
}

// The first lesson is one that sends no command: only the system's close ends it.
bool putSilentLesson(const InstalledPlayer &player, bool flash8 = false)
{
    QByteArray movie = flash8Movie(kSilentFlash8);
    if (!flash8) {
        QFile built(QStringLiteral(SILENT_LESSON_SWF));
        if (!built.open(QIODevice::ReadOnly))
            return false;
        movie = built.readAll();
    }
    QFile lesson(player.filePath(QStringLiteral("BAK/11.bak")));
    if (!lessons::checkMovie(movie) || !lesson.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = lessons::shiftLesson(movie);
    return lesson.write(bytes) == bytes.size();
}

// The player's window, once the X server gives it the keyboard.
QString focusedPlayerWindow(qint64 pid)
{
    return testsupport::waitForFocusedWindow(QStringLiteral("Veradane"), 30000, pid);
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
        QTest::addColumn<bool>("flash8");
        // clang-format off
        QTest::newRow("on the menu: the program ends") << false << false;
        QTest::newRow("in an ActionScript 3 lesson: the menu, then the end") << true << false;
        QTest::newRow("in a Flash 8 lesson: the menu, then the end") << true << true;
        // clang-format on
    }

    // Nothing else answers Alt+F4 here: the player takes it as the system's close. The lessons
    // send no command.
    void systemCloseWithoutWindowManager()
    {
        QFETCH(bool, inALesson);
        QFETCH(bool, flash8);
        InstalledPlayer player;
        QVERIFY(player.ready());
        QVERIFY(putSilentLesson(player, flash8));
        player.start();
        const PlayerScreen screen = primary();
        QVERIFY(screen.menuShown());
        QVERIFY(!focusedPlayerWindow(player.process().processId()).isEmpty());
        if (inALesson) {
            QVERIFY(pressKeys(QStringLiteral("Return")));
            QVERIFY(silentLessonShown(flash8 ? kSilentFlash8 : kSilentAs3));
            QVERIFY(pressKeys(QStringLiteral("alt+F4")));
            QVERIFY(screen.menuShown());
            QCOMPARE(player.process().state(), QProcess::Running);
        }
        QVERIFY(pressKeys(QStringLiteral("alt+F4")));
        QVERIFY(player.process().waitForFinished(20000));
        if (player.process().exitStatus() != QProcess::NormalExit)
            qWarning("the player's standard error:\n%s", qUtf8Printable(player.errors()));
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
            QVERIFY(silentLessonShown(kSilentAs3));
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
