#include "LessonFile.h"
#include "PlayerTestMain.h"
#include "TestSupport.h"
#include "player/AC_1.h"
#include "player/FlashPlayer.h"
#include "player/LessonPlayers.h"
#include "player/Main.h"
#include "tst_lessonscreen.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using player::TAC_1_Form;
using player::TMain_Form;

using lessonscreen::near;
using testsupport::screenPixel;
using testsupport::screenSize;

namespace {

const QPoint menuEntry(512, 462);

QList<TAC_1_Form *> lessonWindows()
{
    QList<TAC_1_Form *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *lesson = qobject_cast<TAC_1_Form *>(widget))
            windows.append(lesson);
    }
    return windows;
}

// The lesson windows a student sees.
QList<TAC_1_Form *> lessonsUp()
{
    QList<TAC_1_Form *> up;
    for (TAC_1_Form *lesson : lessonWindows()) {
        if (lesson->isUp())
            up.append(lesson);
    }
    return up;
}

bool onScreen(const QWidget *window)
{
    return window->geometry().intersects(QGuiApplication::primaryScreen()->geometry());
}

bool markShown(int code)
{
    return QTest::qWaitFor(
        [&] {
            return near(screenPixel(lessonscreen::markPoint(screenSize())),
                        lessonscreen::markColour(code));
        },
        10000);
}

void click(QWidget *view, QPoint stage)
{
    QWidget *input = view->focusProxy() ? view->focusProxy() : view;
    const QPoint at =
        input->mapFromGlobal(testsupport::stageToScreen(QPointF(stage), screenSize()));
    QTest::mouseMove(input, at);
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
}

void press(TAC_1_Form *lesson, lessonscreen::Button button)
{
    QWidget *input = lesson->player()->focusProxy();
    const QPoint at = input->mapFromGlobal(lessonscreen::buttonPoint(screenSize(), button));
    QTest::mouseMove(input, at);
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
}

// The dispatch runs the lessons in nested loops inside the handler of the menu's command, so
// what a test does in a lesson runs from there: each lesson window, once the loader says its
// lesson is on the stage, gets the next step. A step sees its lesson on the screen first. A
// dispatch that is not over within its time has its lessons closed and fails.
class LessonScript : public QObject
{
public:
    struct Step
    {
        int code;
        std::function<void(TAC_1_Form *)> act;
    };

    LessonScript(TMain_Form &form, QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(form.lessonPlayers(), &player::LessonPlayers::taken, this,
                [this](player::FlashPlayer *fls) {
                    ++takes;
                    mostUp = qMax(mostUp, int(lessonsUp().size()) + 1);
                    auto *lesson = qobject_cast<TAC_1_Form *>(fls->parentWidget());
                    if (lesson && !m_watched.contains(lesson)) {
                        m_watched.insert(lesson);
                        connect(lesson, &TAC_1_Form::lessonShown, this, [this, lesson] {
                            QTimer::singleShot(100, this, [=] { next(lesson); });
                        });
                    }
                });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            failure = QStringLiteral("the dispatch did not end in time");
            for (TAC_1_Form *lesson : lessonsUp())
                lesson->close();
        });
        m_deadline.start(60000);
    }

    QString failure;
    int takes = 0;
    int mostUp = 0;
    bool done() const { return m_steps.isEmpty(); }

private:
    void next(TAC_1_Form *lesson)
    {
        if (m_steps.isEmpty() || !failure.isEmpty())
            return;
        const Step step = m_steps.takeFirst();
        if (!markShown(step.code)) {
            failure = QStringLiteral("lesson %1 is not on the screen").arg(step.code);
            lesson->close();
            return;
        }
        step.act(lesson);
    }

    QList<Step> m_steps;
    QSet<TAC_1_Form *> m_watched;
    QTimer m_deadline;
};

} // namespace

class TestLessonMainWindow : public QObject
{
    Q_OBJECT

    testsupport::InstalledTree m_tree;
    std::unique_ptr<TMain_Form> m_form;

    // After the dispatch: no lesson on the screen once the menu is back, nothing pending.
    void verifyBackOnTheMenu()
    {
        QVERIFY(lessonsUp().isEmpty());
        QCOMPARE(m_form->pendingCommand(), QString());
        QCOMPARE(m_form->pendingArgs(), QString());
        QVERIFY(m_form->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(m_form->player()->isMovieReady(), 20000);
        auto noneOnScreen = [] {
            const QList<TAC_1_Form *> windows = lessonWindows();
            return std::none_of(windows.cbegin(), windows.cend(), onScreen);
        };
        QTRY_VERIFY_WITH_TIMEOUT(noneOnScreen(), 5000);
        QVERIFY(m_form->isVisible());
    }

private slots:
    void init()
    {
        QVERIFY(m_tree.copied());
        m_form = std::make_unique<TMain_Form>(m_tree.folder());
        m_form->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_form->player()->isMovieReady(), 20000);
    }
    void cleanup() { m_form.reset(); }

    // Lesson 11 from the menu, 12 from its "next" button, then back to the menu; never more
    // than one lesson window on the screen, and the menu disabled under it.
    void menuToLessonsAndBack()
    {
        bool menuDisabled = false;
        LessonScript script(
            *m_form,
            {
                {11,
                 [&](TAC_1_Form *lesson) {
                     menuDisabled = !m_form->isEnabled();
                     press(lesson, lessonscreen::Button::Next);
                 }},
                {12, [](TAC_1_Form *lesson) { press(lesson, lessonscreen::Button::Menu); }},
            });
        m_form->flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        QCOMPARE(script.takes, 2);
        QCOMPARE(script.mostUp, 1);
        QVERIFY(menuDisabled);
        verifyBackOnTheMenu();
    }

    void groupFromALessonOpensItsFirstLesson()
    {
        LessonScript script(
            *m_form,
            {
                {24, [](TAC_1_Form *lesson) { press(lesson, lessonscreen::Button::Next); }},
                {31, [](TAC_1_Form *lesson) { lesson->close(); }},
            });
        m_form->flsFSCommand(QStringLiteral("Class"), QStringLiteral("Class2_4"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        verifyBackOnTheMenu();
    }

    // While a lesson is being prepared or shown, the menu's commands do nothing: two clicks on
    // the menu's entry 150 ms apart give one lesson, and after it nothing comes back.
    void oneLessonAtATime()
    {
        int takesAfterEntry = -1;
        LessonScript script(*m_form,
                            {
                                {11,
                                 [&](TAC_1_Form *lesson) {
                                     // The menu's own command while the lesson shows, as a
                                     // second click would send it.
                                     emit m_form->player()->fsCommand(QStringLiteral("Group"),
                                                                      QStringLiteral("Group2"));
                                     takesAfterEntry = int(lessonWindows().size());
                                     press(lesson, lessonscreen::Button::Menu);
                                 }},
                            });
        click(m_form->player(), menuEntry);
        QTimer::singleShot(150, this, [&] { click(m_form->player(), menuEntry); });
        QTRY_VERIFY_WITH_TIMEOUT(script.done(), 30000);
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(takesAfterEntry > 0);
        QCOMPARE(script.takes, 1);
        QCOMPARE(script.mostUp, 1);
        // No lesson window comes back.
        QVERIFY(!QTest::qWaitFor([] { return !lessonsUp().isEmpty(); }, 2000));
        QCOMPARE(script.takes, 1);
        verifyBackOnTheMenu();
    }

    // "MINI" from a lesson minimises the program; restoring it shows the same lesson window,
    // which still plays and still takes commands.
    void minimiseAndRestoreALesson()
    {
        QPointer<TAC_1_Form> minimised;
        bool restored = false;
        LessonScript script(
            *m_form, {
                         {11,
                          [&](TAC_1_Form *lesson) {
                              press(lesson, lessonscreen::Button::Minimise);
                              if (!QTest::qWaitFor(
                                      [&] {
                                          return m_form->minimizedLesson() == lesson &&
                                                 (lesson->windowState() & Qt::WindowMinimized) &&
                                                 (m_form->windowState() & Qt::WindowMinimized);
                                      },
                                      10000)) {
                                  lesson->close();
                                  return;
                              }
                              minimised = lesson;
                              m_form->setWindowState(m_form->windowState() & ~Qt::WindowMinimized);
                              restored = QTest::qWaitFor(
                                  [&] {
                                      return lessonsUp() == QList<TAC_1_Form *>{lesson} &&
                                             !(lesson->windowState() & Qt::WindowMinimized) &&
                                             m_form->pendingCommand().isEmpty();
                                  },
                                  10000);
                              if (!restored || !markShown(11)) {
                                  lesson->close();
                                  return;
                              }
                              press(lesson, lessonscreen::Button::Next);
                          }},
                         {12, [](TAC_1_Form *lesson) { lesson->close(); }},
                     });
        m_form->flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        QVERIFY(minimised);
        QVERIFY(restored);
        QVERIFY(!m_form->minimizedLesson());
        verifyBackOnTheMenu();
    }

    // A lesson file that does not hold a movie: an empty window that the system's close ends,
    // leaving nothing pending; the menu is back.
    void corruptLessonGivesAnEmptyWindow()
    {
        const QString path = m_tree.filePath(QStringLiteral("BAK/21.bak"));
        testsupport::RestoredFile good(path);
        QVERIFY(good.isValid());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(good.original().size() / 3));
        file.close();

        bool staysWhite = false;
        connect(m_form->lessonPlayers(), &player::LessonPlayers::taken, this,
                [&](player::FlashPlayer *fls) {
                    auto *lesson = qobject_cast<TAC_1_Form *>(fls->parentWidget());
                    connect(
                        lesson, &TAC_1_Form::presented, this,
                        [&, lesson] {
                            QTimer::singleShot(0, lesson, [&, lesson] {
                                auto white = [] {
                                    return near(screenPixel(lessonscreen::markPoint(screenSize())),
                                                Qt::white) &&
                                           near(screenPixel(testsupport::stageToScreen(
                                                    QPointF(20, 100), screenSize())),
                                                Qt::white);
                                };
                                // Long enough for a lesson to have shown several times over.
                                staysWhite = QTest::qWaitFor(white, 10000) &&
                                             !QTest::qWaitFor([&] { return !white(); }, 3000);
                                lesson->close();
                            });
                        },
                        Qt::SingleShotConnection);
                });
        m_form->flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group2"));
        QVERIFY(staysWhite);
        verifyBackOnTheMenu();

        QVERIFY(good.restore());
    }
};

PLAYER_TEST_MAIN(TestLessonMainWindow)

#include "tst_lessonmainwindow.moc"
