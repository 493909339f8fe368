#include "TestSupport.h"
#include "tst_lessonscreen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

using namespace testsupport;
using lessonscreen::Button;

using lessonscreen::near;
using lessonscreen::pixel;
using lessonscreen::screenSize;

namespace {

// What the menu's first frame draws at stage (20, 100), and a lesson's header there.
const QColor menuBanner(0x1F, 0x3A, 0x5F);
const QPoint menuEntry(512, 462);

bool waitForColour(QPoint at, const QColor &colour, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!near(pixel(at), colour)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

void click(QPoint at)
{
    QCOMPARE(
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()),
                           QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}),
        0);
}

QPoint bannerPoint()
{
    return lessonscreen::stageToScreen(screenSize(), 20, 100);
}

bool menuShown()
{
    return waitForColour(bannerPoint(), menuBanner);
}

bool lessonShown(int code)
{
    return waitForColour(lessonscreen::markPoint(screenSize()), lessonscreen::markColour(code));
}

// A student looks at a lesson before pressing its buttons. A press in the first moments of a
// lesson, on a busy machine, may find its view not yet taking input; it is pressed again
// while the lesson stays on the screen (a press that was taken closes its window at once).
void press(Button button, int code)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTest::qWait(300);
        click(lessonscreen::buttonPoint(screenSize(), button));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            if (!near(pixel(lessonscreen::markPoint(screenSize())), lessonscreen::markColour(code)))
                return;
            QTest::qWait(50);
        }
    }
}

// The menu's entry, pressed again while the menu stays on the screen (see press).
void enterCourse()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTest::qWait(300);
        click(lessonscreen::stageToScreen(screenSize(), menuEntry.x(), menuEntry.y()));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000) {
            if (!near(pixel(bannerPoint()), menuBanner))
                return;
            QTest::qWait(50);
        }
    }
}

// The installed player on its own copy of the installed tree, with the stand-in as its server.
class InstalledPlayer
{
public:
    InstalledPlayer()
    {
        m_tree.writeConfig(QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=sa\r\n"
                                          "UserPassword=secret\r\nDataBase=TovrelDemo\r\n")
                               .arg(m_standIn.serverName()));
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
    void start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(m_tree.program(QStringLiteral("VX590_Theory")), {});
    }
    QProcess &process() { return m_process; }

private:
    StandIn m_standIn;
    InstalledTree m_tree;
    QProcess m_process;
};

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
        QVERIFY(player.ready());
        player.start();
        QVERIFY(menuShown());
        enterCourse();
        const int course[] = {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 41, 42, 43, 44, 45, 46};
        for (int code : course) {
            QVERIFY2(lessonShown(code), qPrintable(QString::number(code)));
            press(Button::Next, code);
        }
        QVERIFY(menuShown());
        // The menu still enters the course afterwards.
        enterCourse();
        QVERIFY(lessonShown(11));
        press(Button::Quit, 11);
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
    }

    void returnFromALessonShowsTheMenu()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start();
        QVERIFY(menuShown());
        enterCourse();
        QVERIFY(lessonShown(11));
        press(Button::Next, 11);
        QVERIFY(lessonShown(12));
        press(Button::Menu, 12);
        QVERIFY(menuShown());
        enterCourse();
        QVERIFY(lessonShown(11));
        press(Button::Quit, 11);
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitCode(), 0);
    }

    void quitFromALesson()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start();
        QVERIFY(menuShown());
        enterCourse();
        QVERIFY(lessonShown(11));
        press(Button::Quit, 11);
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
    }

    // A missing first lesson: its window stays white over the menu, and nothing else happens.
    void missingLessonLeavesAnEmptyWindow()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        QVERIFY(QFile::remove(player.filePath(QStringLiteral("BAK/11.bak"))));
        player.start();
        QVERIFY(menuShown());
        enterCourse();
        QVERIFY(waitForColour(bannerPoint(), Qt::white));
        QTest::qWait(2000);
        QVERIFY(near(pixel(bannerPoint()), Qt::white));
        QVERIFY(near(pixel(lessonscreen::markPoint(screenSize())), Qt::white));
        QCOMPARE(player.process().state(), QProcess::Running);
    }
};

QTEST_MAIN(TestCourseWalk)
#include "tst_coursewalk.moc"
