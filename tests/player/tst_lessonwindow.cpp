// SPDX-License-Identifier: Apache-2.0
#include "LessonScreen.h"
#include "PlayerCall.h"
#include "PlayerTestMain.h"
#include "RecordingHost.h"
#include "TestSupport.h"
#include "course/LessonFile.h"
#include "player/AC_1.h"
#include "player/Dispatcher.h"
#include "player/LessonPlayers.h"
#include "player/flash/FlashPlayer.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using player::CourseCall;
using player::FlashPlayer;
using player::LessonPlayers;
using player::TAC_1_Form;

using lessonscreen::near;
using testsupport::screenPixel;
using testsupport::screenSize;

namespace {

// A screen just beyond which the waiting windows wait.

void click(TAC_1_Form *window, lessonscreen::Button button)
{
    QWidget *input = window->player()->focusProxy();
    QVERIFY(input);
    const QPoint at = input->mapFromGlobal(lessonscreen::buttonPoint(screenSize(), button));
    QTest::mouseMove(input, at);
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
}

} // namespace

class TestLessonWindow : public QObject
{
    Q_OBJECT

    testsupport::InstalledTree m_tree;
    lessonscreen::RecordingHost m_host;
    // No window waits: each test takes a new one.
    lessonscreen::Stage m_stage;
    LessonPlayers m_players{m_tree.folder(), FlashPlayer::Settings(), m_host, &m_stage, 0};

    std::unique_ptr<TAC_1_Form> take() { return std::unique_ptr<TAC_1_Form>(m_players.take()); }

    // Puts the lesson window up as the dispatch does and does whileUp, which ends the lesson:
    // the call the window said its lesson ended with.
    static CourseCall run(TAC_1_Form *window, const std::function<void()> &whileUp)
    {
        CourseCall ended;
        QObject heard;
        connect(window, &TAC_1_Form::lessonEnded, &heard,
                [&ended](const CourseCall &call) { ended = call; });
        window->present();
        whileUp();
        return ended;
    }

    // The lesson of code requested; the button pressed 100 ms after the loader says the
    // lesson is on its stage. Returns whether that press ended or minimised it in time; ended:
    // the command the lesson ended with.
    bool pressInLesson(TAC_1_Form *window, int code, lessonscreen::Button button,
                       const std::function<bool()> &taken, CourseCall *ended)
    {
        bool pressed = false;
        connect(window, &TAC_1_Form::lessonShown, window, [&] {
            QTimer::singleShot(100, window, [&] {
                click(window, button);
                pressed = true;
            });
        });
        playertest::callFunction(*window->player(), player::LessonRequest(code));
        bool inTime = false;
        *ended = run(window, [&] {
            inTime = QTest::qWaitFor([&] { return pressed && taken(); }, 20000);
            if (window->isUp())
                window->close();
        });
        return inTime;
    }

private slots:
    void init()
    {
        QVERIFY(m_tree.copied());
        m_host = lessonscreen::RecordingHost();
    }

    // It is never a window of its own: it waits under the menu, covers the whole stage once its
    // lesson shows, and follows the stage's size.
    void frame()
    {
        std::unique_ptr<TAC_1_Form> window = take();
        QVERIFY(!window->isWindow());
        QCOMPARE(window->window(), &m_stage);
        QCOMPARE(window->windowTitle(), QStringLiteral("AC_1_Form"));
        QCOMPARE(window->player()->parentWidget(), window.get());
        QVERIFY(window->isVisible());
        QVERIFY(m_stage.showsInTheMiddle(m_stage.menu));
        QVERIFY(!window->isUp());
        bool onTop = false;
        QRect area;
        QRect resized;
        playertest::callFunction(*window->player(), player::LessonRequest(11));
        run(window.get(), [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&m_stage));
            onTop = QTest::qWaitFor([&] { return window->hasShown(); }, 20000) && window->isUp() &&
                    m_stage.showsInTheMiddle(window.get());
            area = window->geometry();
            m_stage.resize(m_stage.width() / 2, m_stage.height() / 2);
            resized = window->geometry();
            m_stage.setGeometry(QGuiApplication::primaryScreen()->geometry());
            window->close();
        });
        QVERIFY(onTop);
        QCOMPARE(area, m_stage.rect());
        QCOMPARE(resized, QRect(0, 0, area.width() / 2, area.height() / 2));
        QVERIFY(!window->isUp());
    }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("minimises");

        // clang-format off
        QTest::newRow("Group") << "Group" << "Group3" << true << false;
        QTest::newRow("Class") << "Class" << "Class1_2" << true << false;
        QTest::newRow("Class unknown to the dispatch") << "Class" << "Class7_7" << true << false;
        QTest::newRow("Return") << "Return" << "" << true << false;
        QTest::newRow("Quit") << "Quit" << "now" << true << false;
        QTest::newRow("MINI") << "MINI" << "" << false << true;
        QTest::newRow("other case") << "class" << "Class1_2" << false << false;
        QTest::newRow("MINI in another case") << "Mini" << "" << false << false;
        QTest::newRow("empty") << "" << "" << false << false;
        QTest::newRow("unknown") << "Play" << "Class1_2" << false << false;
        QTest::newRow("the loader's own") << TAC_1_Form::lessonShownCommand << "" << false << false;
        // clang-format on
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, args);
        QFETCH(bool, closes);
        QFETCH(bool, minimises);

        std::unique_ptr<TAC_1_Form> window = take();
        QWidget other;
        m_host.minimized = &other; // a command that closes the window clears it
        bool upAfter = false;
        const CourseCall ended = run(window.get(), [&] {
            emit window->player()->fsCommand(command, args);
            upAfter = window->isUp();
            if (upAfter)
                window->close();
        });
        QCOMPARE(upAfter, !closes);
        QVERIFY(ended == (closes ? player::parseCourseCall(command, args) : CourseCall()));
        QCOMPARE(ended.args, closes ? args : QString());
        QCOMPARE(m_host.minimizeCalls, minimises ? 1 : 0);
        QWidget *expected = closes ? nullptr : minimises ? window.get() : &other;
        if (minimises)
            QCOMPARE(m_host.minimized, nullptr); // the close that ended the lesson cleared it
        else
            QCOMPARE(m_host.minimized, expected);
    }

    // Commands of a lesson that ended, or of a window waiting for its lesson, are nobody's.
    void windowOutOfItsLessonTakesNoCommands()
    {
        std::unique_ptr<TAC_1_Form> window = take();
        QVERIFY(run(window.get(), [&] { window->close(); }).isNone());
        emit window->player()->fsCommand(QStringLiteral("Class"), QStringLiteral("Class1_2"));
        emit window->player()->fsCommand(QStringLiteral("MINI"), QString());
        window->waitUnderneath();
        emit window->player()->fsCommand(QStringLiteral("Quit"), QString());
        QCOMPARE(m_host.minimizeCalls, 0);
        // A command taken now would end the next run at once, with it.
        bool up = false;
        const CourseCall next = run(window.get(), [&] {
            up = window->isUp();
            window->close();
        });
        QVERIFY(up);
        QVERIFY(next.isNone());
    }

    void destroyingClearsTheMinimisedLesson()
    {
        std::unique_ptr<TAC_1_Form> window = take();
        emit window->player()->fsCommand(QStringLiteral("MINI"), QString());
        QCOMPARE(m_host.minimized, window.get());
        window.reset();
        QCOMPARE(m_host.minimized, nullptr);
    }

    void escapeDoesNotCloseButTheSystemCloseDoes()
    {
        std::unique_ptr<TAC_1_Form> window = take();
        bool upAfterEscape = false;
        const CourseCall ended = run(window.get(), [&] {
            QTest::keyClick(window.get(), Qt::Key_Escape);
            QTest::keyClick(window->player()->focusProxy() ? window->player()->focusProxy()
                                                           : window->player(),
                            Qt::Key_Escape);
            upAfterEscape = window->isUp();
            window->close();
        });
        QVERIFY(upAfterEscape);
        QVERIFY(!window->isUp());
        QVERIFY(ended.isNone());
    }

    void commandBeforeShowingEndsTheLesson()
    {
        std::unique_ptr<TAC_1_Form> window = take();
        QList<CourseCall> ends;
        connect(window.get(), &TAC_1_Form::lessonEnded, window.get(),
                [&ends](const CourseCall &call) { ends.append(call); });
        emit window->player()->fsCommand(QStringLiteral("Class"), QStringLiteral("Class1_3"));
        window->present();
        QVERIFY(!window->isUp());
        QCOMPARE(ends.size(), 1);
        const CourseCall ended = ends.first();
        QVERIFY(m_stage.showsInTheMiddle(m_stage.menu));
        QCOMPARE(int(ended.command), int(player::CourseCommand::Class));
        QCOMPARE(ended.lesson, 13);
    }

    // The loader reads the lesson file, undoes its shift, shows the lesson and says so; a
    // press 100 ms later sends the button's command to the window.
    void lessonPlaysAndCommands_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");

        // clang-format off
        QTest::newRow("11 next") << 11 << int(lessonscreen::Button::Next) << "Class" << "Class1_2";
        QTest::newRow("24 next group") << 24 << int(lessonscreen::Button::Next) << "Group" << "Group3";
        QTest::newRow("46 end of the course") << 46 << int(lessonscreen::Button::Next) << "Return" << "";
        QTest::newRow("32 back to the menu") << 32 << int(lessonscreen::Button::Menu) << "Return" << "";
        QTest::newRow("13 quit") << 13 << int(lessonscreen::Button::Quit) << "Quit" << "";
        // clang-format on
    }
    void lessonPlaysAndCommands()
    {
        QFETCH(int, code);
        QFETCH(int, button);
        QFETCH(QString, command);
        QFETCH(QString, args);

        std::unique_ptr<TAC_1_Form> window = take();
        CourseCall ended;
        QVERIFY(pressInLesson(
            window.get(), code, lessonscreen::Button(button), [&] { return !window->isUp(); },
            &ended));
        QVERIFY(ended == player::parseCourseCall(command, args));
        QVERIFY(!ended.isNone());
        // Until what follows covers it, the finished lesson stays on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(near(screenPixel(lessonscreen::markPoint(screenSize())),
                                      lessonscreen::markColour(code)),
                                 5000);
    }

    void minimiseFromTheLesson()
    {
        std::unique_ptr<TAC_1_Form> window = take();
        QWidget *minimised = nullptr;
        CourseCall ended;
        QVERIFY(pressInLesson(
            window.get(), 21, lessonscreen::Button::Minimise,
            [&] {
                minimised = m_host.minimized;
                return m_host.minimizeCalls > 0;
            },
            &ended));
        QCOMPARE(m_host.minimizeCalls, 1);
        QCOMPARE(minimised, window.get());
        QVERIFY(ended.isNone()); // the system's close ended it
    }

    // A missing or broken lesson file leaves the menu on the screen, not the loader's empty
    // stage; the system's close still ends it.
    void brokenLessonLeavesTheMenu_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("corrupt") << "corrupt";
        QTest::newRow("plain movie, not shifted") << "plain";
    }
    void brokenLessonLeavesTheMenu()
    {
        QFETCH(QString, damage);
        const QString path = m_tree.filePath(QStringLiteral("BAK/33.bak"));
        testsupport::RestoredFile good(path);
        QVERIFY(good.isValid());
        QByteArray bytes = good.original();
        QVERIFY(QFile::remove(path));
        if (damage != QLatin1String("missing")) {
            if (damage == QLatin1String("corrupt"))
                bytes[0] = char(bytes[0] ^ 0x20);
            else
                bytes = lessons::unshiftLesson(bytes);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
        }

        std::unique_ptr<TAC_1_Form> window = take();
        QSignalSpy commands(window->player(), &FlashPlayer::fsCommand);
        QSignalSpy shown(window.get(), &TAC_1_Form::lessonShown);
        playertest::callFunction(*window->player(), player::LessonRequest(33));
        bool everShown = true;
        QColor mark;
        QColor stage;
        const CourseCall ended = run(window.get(), [&] {
            // Long enough for a sound lesson to have shown several times over.
            everShown = shown.wait(3000);
            const QSize screen = screenSize();
            mark = screenPixel(lessonscreen::markPoint(screen));
            stage = screenPixel(
                QPoint(screen.width() / 2, testsupport::stageToScreen(QPointF(0, 60), screen).y()));
            window->close();
        });
        QVERIFY(!everShown);
        QCOMPARE(mark, QColor(lessonscreen::Stage::menuColour));
        QCOMPARE(stage, QColor(lessonscreen::Stage::menuColour));
        // The loader's report of the broken file is the only command.
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.at(0).at(0).toString(), QStringLiteral("veradane:lessonFailed"));
        QVERIFY(!window->isUp());
        QVERIFY(ended.isNone());

        QVERIFY(good.restore());
    }
};

PLAYER_TEST_MAIN(TestLessonWindow)
#include "tst_lessonwindow.moc"
