// SPDX-License-Identifier: Apache-2.0
#include "LessonScreen.h"
#include "TestSupport.h"
#include "XScreen.h"
#include "course/LessonTable.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace testsupport;
using lessonscreen::Button;

using lessonscreen::near;

namespace {

// What the menu's first frame draws at stage (20, 100), and a lesson's header there.
const QColor menuBanner(0x1F, 0x3A, 0x5F);
const QPoint menuEntry(512, 462);

bool waitForColour(QPoint at, const QColor &colour, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&] { return near(screenPixel(at), colour); }, timeoutMs);
}

void click(QPoint at)
{
    QVERIFY(clickAt(at));
}

QPoint bannerPoint()
{
    return stageToScreen(QPointF(20, 100), screenSize());
}

bool menuShown()
{
    return waitForColour(bannerPoint(), menuBanner);
}

bool lessonShown(int code)
{
    return waitForColour(lessonscreen::markPoint(screenSize()), lessonscreen::markColour(code));
}

// Pressed once, as soon as the lesson is on the screen: a lesson takes every press from then.
void press(Button button)
{
    click(lessonscreen::buttonPoint(screenSize(), button));
}

void enterCourse()
{
    click(stageToScreen(QPointF(menuEntry), screenSize()));
}

// The installed player on its own copy of the installed tree, with the stand-in as its server.
class InstalledPlayer
{
public:
    InstalledPlayer()
    {
        m_tree.writeConfig(serverConfig(m_standIn.serverName(), QStringLiteral("secret")));
    }
    ~InstalledPlayer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool ready() const { return m_tree.copied() && m_standIn.isRunning(); }
    QString filePath(const QString &name) const { return m_tree.filePath(name); }
    QProcess &process() { return m_process; }

    // Starts the player on its tree and waits for the menu.
    bool startToMenu()
    {
        if (!ready())
            return false;
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(m_tree.program(QStringLiteral("VX590_Theory")), {});
        return menuShown();
    }

private:
    StandIn m_standIn;
    InstalledTree m_tree;
    QProcess m_process;
};

// Presses a lesson's quit button; the player ends cleanly. The last step of a test.
void quitFromLesson(InstalledPlayer &player)
{
    press(Button::Quit);
    QVERIFY(player.process().waitForFinished(20000));
    QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.process().exitCode(), 0);
}

} // namespace

class TestCourseWalk : public QObject
{
    Q_OBJECT

private slots:
    // The whole course from the menu's entry: every lesson's "next" button opens the next
    // lesson, the next group at a group's end, and the menu after the last lesson.
    void walkTheWholeCourse()
    {
        InstalledPlayer player;
        QVERIFY(player.startToMenu());
        enterCourse();
        const QList<int> course = lessons::lessonCodes();
        QCOMPARE(course.size(), 17);
        for (int code : course) {
            QVERIFY2(lessonShown(code), qPrintable(QString::number(code)));
            press(Button::Next);
        }
        QVERIFY(menuShown());
        // The menu still enters the course afterwards.
        enterCourse();
        QVERIFY(lessonShown(11));
        quitFromLesson(player);
    }

    void returnFromALessonShowsTheMenu()
    {
        InstalledPlayer player;
        QVERIFY(player.startToMenu());
        enterCourse();
        QVERIFY(lessonShown(11));
        press(Button::Next);
        QVERIFY(lessonShown(12));
        press(Button::Menu);
        QVERIFY(menuShown());
        enterCourse();
        QVERIFY(lessonShown(11));
        quitFromLesson(player);
    }

    void quitFromALesson()
    {
        InstalledPlayer player;
        QVERIFY(player.startToMenu());
        enterCourse();
        QVERIFY(lessonShown(11));
        quitFromLesson(player);
    }

    // A missing first lesson ends in a message naming its file; its OK brings back the menu.
    void missingLessonEndsInAMessageAndTheMenu()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        QVERIFY(QFile::remove(player.filePath(QStringLiteral("BAK/11.bak"))));
        QVERIFY(player.startToMenu());
        enterCourse();
        // Enter once, as a student presses it when the box has come up.
        const QString box =
            waitForFocusedWindow(QStringLiteral("提示"), 30000, player.process().processId());
        QVERIFY2(!box.isEmpty(),
                 qPrintable(windowNames(player.process().processId()).join(QLatin1String(", "))));
        QVERIFY(pressKeysToFocus(QStringLiteral("Return")));
        QVERIFY(menuShown());
        QCOMPARE(player.process().state(), QProcess::Running);
    }
};

QTEST_MAIN(TestCourseWalk)
#include "tst_coursewalk.moc"
