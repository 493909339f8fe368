// SPDX-License-Identifier: Apache-2.0
#include "LessonScreen.h"
#include "MessageBoxRecorder.h"
#include "PlayerTestMain.h"
#include "TestSupport.h"
#include "course/LessonFile.h"
#include "player/AC_1.h"
#include "player/Desktop.h"
#include "player/LessonPlayers.h"
#include "player/Main.h"
#include "player/flash/FlashPlayer.h"
#include "player/flash/RendererWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <functional>
#include <memory>

#include <csignal>

using player::TAC_1_Form;
using player::TMain_Form;

using lessonscreen::near;
using testsupport::screenPixel;
using testsupport::screenSize;

namespace {

const QPoint menuEntry(512, 462);

// The lesson windows of the form, wherever they are: a form without any has no pool, and the
// checks on them would pass on nothing.
QList<TAC_1_Form *> lessonWindows(const TMain_Form &form)
{
    return form.lessonPlayers()->windows();
}

// The lesson windows a student sees.
QList<TAC_1_Form *> lessonsUp(const TMain_Form &form)
{
    QList<TAC_1_Form *> up;
    for (TAC_1_Form *lesson : lessonWindows(form)) {
        if (lesson->isUp())
            up.append(lesson);
    }
    return up;
}

// Whether the student sees the menu, not a lesson over it.
bool menuSeen(const TMain_Form &form)
{
    const QWidget *top = form.childAt(form.rect().center());
    return top && (top == form.player() || form.player()->isAncestorOf(top));
}

// The menu's first frame on the screen: its banner where the stage puts it. A page made anew
// takes keys once it has drawn.
bool menuDrawn(const TMain_Form &form)
{
    const QPoint at = form.geometry().topLeft() +
                      testsupport::stageToScreen(QPointF(20, 100), form.geometry().size());
    return screenPixel(at) == QColor(0x1F, 0x3A, 0x5F);
}

// The program's windows that a window manager or a task bar would see.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown.append(widget);
    }
    return shown;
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

qint64 rendererPid(TAC_1_Form *window)
{
    return window->player()->page()->renderProcessPid();
}

// The lesson windows other than lesson, once each has its renderer.
QList<TAC_1_Form *> waitingWindows(const TMain_Form &form, TAC_1_Form *lesson = nullptr)
{
    QList<TAC_1_Form *> waiting;
    const bool started = QTest::qWaitFor([&] {
        waiting = lessonWindows(form);
        waiting.removeAll(lesson);
        return !waiting.isEmpty() && std::all_of(waiting.begin(), waiting.end(),
                                                 [](TAC_1_Form *w) { return rendererPid(w) != 0; });
    });
    return started ? waiting : QList<TAC_1_Form *>();
}

// Gone, or a zombie that nothing runs in any more.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int state = line.lastIndexOf(')') + 2;
    return state < line.size() && (line.at(state) == 'Z' || line.at(state) == 'X');
}

// The lesson file BAK/21.bak made from one of the failing lessons' movies.
bool writeLesson(const QString &path, const QString &movie)
{
    QFile source(QStringLiteral(FAILURE_MOVIES_DIR) + movie);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = lessons::shiftLesson(source.readAll());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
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

// What a test does in a lesson runs from the event loop, as the lessons do: each lesson window,
// once the loader says its lesson is on the stage, gets the next step. A step sees its lesson on
// the screen first. A dispatch that is not over within its time has its lessons closed and fails.
class LessonScript : public QObject
{
public:
    struct Step
    {
        int code;
        std::function<void(TAC_1_Form *)> act;
    };

    LessonScript(TMain_Form &form, QList<Step> steps) : m_form(form), m_steps(std::move(steps))
    {
        connect(form.lessonPlayers(), &player::LessonPlayers::taken, this,
                [this](player::FlashPlayer *fls) {
                    ++takes;
                    mostUp = qMax(mostUp, int(lessonsUp(m_form).size()) + 1);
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
            for (TAC_1_Form *lesson : lessonsUp(m_form))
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

    TMain_Form &m_form;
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

    // The menu's command, and the lessons it leads to, until the menu is the student's again
    // (a LessonScript closes what outlives its deadline).
    void dispatch(const QString &command, const QString &args)
    {
        QSignalSpy over(m_form.get(), &TMain_Form::lessonsOver);
        m_form->flsFSCommand(command, args);
        if (m_form->inLesson())
            QVERIFY(over.wait(150000));
    }

    // After the dispatch: no lesson on the screen once the menu is back, and the program still
    // one window.
    void verifyBackOnTheMenu()
    {
        QVERIFY(!lessonWindows(*m_form).isEmpty());
        QVERIFY(lessonsUp(*m_form).isEmpty());
        QVERIFY(m_form->player()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(m_form->player()->isMovieReady(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(menuSeen(*m_form), 5000);
        QCOMPARE(visibleWindows(), QList<QWidget *>{m_form.get()});
        // At the menu nothing samples the lessons' memory.
        for (const TAC_1_Form *lesson : lessonWindows(*m_form))
            QVERIFY(!lesson->player()->isMemoryWatched());
        // Waiting at the menu, a lesson player keeps no buffer of a whole screen.
        for (const TAC_1_Form *lesson : lessonWindows(*m_form)) {
            const player::FlashPlayer *waiting = lesson->player();
            QTRY_VERIFY_WITH_TIMEOUT(!waiting->page()->isVisible(), 5000);
            QVERIFY(waiting->width() <= player::FlashPlayer::hiddenSize);
            QVERIFY(waiting->height() <= player::FlashPlayer::hiddenSize);
        }
    }

    // The student's Enter on the menu, as it has the keys: the course's first lesson shows.
    void verifyMenuOpensTheCourse()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_form->player()->isMovieReady(), 20000);
        // The view's input widget of now: a page made anew after its renderer ended has one of
        // its own.
        QWidget *keys = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (keys = QApplication::focusWidget()) && keys == m_form->player()->focusProxy(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(menuDrawn(*m_form), 20000);
        LessonScript script(*m_form, {{11, [](TAC_1_Form *lesson) { lesson->close(); }}});
        QSignalSpy over(m_form.get(), &TMain_Form::lessonsOver);
        QTest::keyClick(keys, Qt::Key_Return);
        QVERIFY(over.wait(30000));
        QVERIFY(script.done());
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        verifyBackOnTheMenu();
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
    // than one lesson on the screen, the menu disabled under it, and no window but the main one.
    void menuToLessonsAndBack()
    {
        bool menuDisabled = false;
        bool lessonSeen = false;
        QList<QSize> lessonSizes;
        QList<QWidget *> windowsInLesson;
        LessonScript script(
            *m_form,
            {
                {11,
                 [&](TAC_1_Form *lesson) {
                     lessonSizes = {lesson->player()->size(), m_form->size()};
                     menuDisabled = !m_form->player()->isEnabled();
                     lessonSeen = !menuSeen(*m_form) && lesson->window() == m_form.get();
                     windowsInLesson = visibleWindows();
                     press(lesson, lessonscreen::Button::Next);
                 }},
                {12, [](TAC_1_Form *lesson) { press(lesson, lessonscreen::Button::Menu); }},
            });
        dispatch(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        QCOMPARE(script.takes, 2);
        QCOMPARE(script.mostUp, 1);
        QVERIFY(menuDisabled);
        QVERIFY(lessonSeen);
        // The player that waited at the menu shows its lesson on the whole window.
        QCOMPARE(lessonSizes.value(0), lessonSizes.value(1));
        QCOMPARE(windowsInLesson, QList<QWidget *>{m_form.get()});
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
        dispatch(QStringLiteral("Class"), QStringLiteral("Class2_4"));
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
                                     takesAfterEntry = int(lessonWindows(*m_form).size());
                                     press(lesson, lessonscreen::Button::Menu);
                                 }},
                            });
        QSignalSpy over(m_form.get(), &TMain_Form::lessonsOver);
        click(m_form->player(), menuEntry);
        QTimer::singleShot(150, this, [&] { click(m_form->player(), menuEntry); });
        QVERIFY(over.wait(30000));
        QVERIFY(script.done());
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(takesAfterEntry > 0);
        QCOMPARE(script.takes, 1);
        QCOMPARE(script.mostUp, 1);
        // No lesson window comes back.
        QVERIFY(!QTest::qWaitFor([&] { return !lessonsUp(*m_form).isEmpty(); }, 2000));
        QCOMPARE(script.takes, 1);
        QCOMPARE(over.size(), 1);
        verifyBackOnTheMenu();
    }

    // "MINI" from a lesson minimises the program where the desktop can bring it back, and
    // restoring it shows the same lesson, which still plays and still takes commands. Where
    // nothing could restore it (X without a window manager), the lesson stays on the screen.
    void minimiseAndRestoreALesson()
    {
        const bool restorable = player::canRestoreMinimized();
        qInfo("the desktop %s restore a minimised window", restorable ? "can" : "cannot");
        QPointer<TAC_1_Form> minimised;
        bool restored = false;
        LessonScript script(
            *m_form,
            {
                {11,
                 [&](TAC_1_Form *lesson) {
                     press(lesson, lessonscreen::Button::Minimise);
                     const bool asked = QTest::qWaitFor(
                         [&] {
                             // A window manager iconifies the window some time after
                             // the program asks; a user can bring it back only then.
                             return m_form->minimizedLesson() == lesson &&
                                    (!restorable ||
                                     ((m_form->windowState() & Qt::WindowMinimized) &&
                                      !m_form->windowHandle()->isExposed()));
                         },
                         10000);
                     if (!asked) {
                         lesson->close();
                         return;
                     }
                     minimised = lesson;
                     if (restorable)
                         m_form->setWindowState(m_form->windowState() & ~Qt::WindowMinimized);
                     restored = QTest::qWaitFor(
                         [&] {
                             return lessonsUp(*m_form) == QList<TAC_1_Form *>{lesson} &&
                                    !(m_form->windowState() & Qt::WindowMinimized) &&
                                    m_form->isVisible() && !menuSeen(*m_form);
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
        dispatch(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        QVERIFY(minimised);
        QVERIFY(restored);
        QVERIFY(!m_form->minimizedLesson());
        verifyBackOnTheMenu();
    }

    // The system's close (Alt+F4, a close button) ends the lesson that is up and shows the
    // menu; on the menu it closes the program's window.
    void systemCloseEndsTheLessonThenTheProgram()
    {
        bool stillOpen = false;
        LessonScript script(
            *m_form,
            {
                {11, [&](TAC_1_Form *) { stillOpen = !m_form->close() && m_form->isVisible(); }},
            });
        dispatch(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        QVERIFY(stillOpen);
        verifyBackOnTheMenu();
        QVERIFY(m_form->close());
        QVERIFY(!m_form->isVisible());
    }

    // While a lesson is up, the loader waiting for the next one runs in another renderer
    // process, so that its restart neither waits for the lesson's start nor slows it, and no
    // lesson runs in the menu's process; back at the menu the one loader that waits is apart
    // from the menu too. Walking one lesson or two leaves the menu with a loader of either
    // site before.
    void nextLoaderRunsBesideTheLesson_data()
    {
        QTest::addColumn<int>("lessons");
        QTest::newRow("one lesson") << 1;
        QTest::newRow("two lessons") << 2;
    }
    void nextLoaderRunsBesideTheLesson()
    {
        QFETCH(int, lessons);
        auto pid = [](TAC_1_Form *window) { return window->player()->page()->renderProcessPid(); };
        QList<bool> apart;
        QList<LessonScript::Step> steps;
        for (int i = 0; i < lessons; ++i) {
            steps.append({11 + i, [&, i](TAC_1_Form *lesson) {
                              // The next loader may be started a little after the lesson
                              // shows (LessonPlayers::restartDelayMs).
                              QList<TAC_1_Form *> waiting;
                              const bool started = QTest::qWaitFor([&] {
                                  waiting = lessonWindows(*m_form);
                                  waiting.removeAll(lesson);
                                  return !waiting.isEmpty() &&
                                         std::all_of(waiting.begin(), waiting.end(),
                                                     [&](TAC_1_Form *w) { return pid(w) != 0; });
                              });
                              const qint64 menu = m_form->player()->page()->renderProcessPid();
                              apart.append(
                                  started && menu != 0 && pid(lesson) != menu &&
                                  std::none_of(waiting.begin(), waiting.end(), [&](TAC_1_Form *w) {
                                      return pid(w) == pid(lesson) || pid(w) == menu;
                                  }));
                              press(lesson, i + 1 < lessons ? lessonscreen::Button::Next
                                                            : lessonscreen::Button::Menu);
                          }});
        }
        LessonScript script(*m_form, steps);
        dispatch(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        QCOMPARE(apart, QList<bool>(lessons, true));
        verifyBackOnTheMenu();
        const QList<TAC_1_Form *> left = lessonWindows(*m_form);
        QCOMPARE(left.size(), player::LessonPlayers::defaultPoolSize);
        const qint64 menu = m_form->player()->page()->renderProcessPid();
        QVERIFY(menu != 0);
        QTRY_VERIFY_WITH_TIMEOUT(pid(left.first()) != 0, 5000);
        QVERIFY(pid(left.first()) != menu);
    }

    // A lesson that cannot play ends in a message naming its file and in the menu, and the
    // next lesson plays. Whatever it takes, the tree stays within the bound on a lesson's
    // memory.
    void failedLessonEndsInAMessageAndTheMenu_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason"); // a pattern of what the lesson's player reported
        const QString overBound =
            QStringLiteral("used more than %1 MiB").arg(player::RendererWatch::boundMiB);
        // clang-format off
        QTest::newRow("missing") << "missing" << "cannot be read";
        QTest::newRow("not a movie") << "not a movie" << "holds no Flash movie";
        QTest::newRow("throws while it is built") << "ThrowingLesson.swf" << "Error #1009";
        QTest::newRow("allocates without end")
            << "AllocatingLesson.swf" << "unreachable|" + overBound;
        QTest::newRow("a new bitmap on every frame") << "BitmapLesson.swf" << overBound;
        // clang-format on
    }
    void failedLessonEndsInAMessageAndTheMenu()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QString path = m_tree.filePath(QStringLiteral("BAK/21.bak"));
        testsupport::RestoredFile good(path);
        QVERIFY(good.isValid());
        if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(path));
        } else {
            QByteArray bytes(4096, 'x');
            if (damage.endsWith(QLatin1String(".swf"))) {
                QFile movie(QStringLiteral(FAILURE_MOVIES_DIR) + damage);
                QVERIFY(movie.open(QIODevice::ReadOnly));
                bytes = lessons::shiftLesson(movie.readAll());
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(bytes) == bytes.size());
        }

        // Failing by the bound on showing would hide a report that never came.
        m_form->lessonPlayers()->setShowTimeout(120000);
        QStringList reported;
        auto watching = std::make_unique<QObject>();
        connect(m_form->lessonPlayers(), &player::LessonPlayers::taken, watching.get(),
                [&watching, &reported](player::FlashPlayer *fls) {
                    connect(fls, &player::FlashPlayer::movieFailed, watching.get(),
                            [&reported](const QString &said) { reported << said; });
                });
        testsupport::TreeMemoryPeak memory;
        testsupport::MessageBoxRecorder boxes;
        dispatch(QStringLiteral("Group"), QStringLiteral("Group2"));
        memory.stop();
        watching.reset();
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported.first().contains(QRegularExpression(reason)),
                 qPrintable(reported.first()));
        qInfo("the tree's memory: %lld MiB idle, at most %lld MiB until the menu was back",
              memory.idleMiB(), memory.peakMiB());
        // The bound, the renderer's growth between two of the watch's samples, and what every
        // failed lesson costs the tree besides: its loader's place taken by a new one, up to
        // 200 MiB for a file that holds no movie.
        QVERIFY2(memory.grownMiB() <= player::RendererWatch::boundMiB + 300,
                 qPrintable(QString::number(memory.grownMiB())));
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.first().title, QStringLiteral("提示"));
        QCOMPARE(boxes.seen.first().text, QStringLiteral("课件无法播放：BAK/21.bak"));
        verifyBackOnTheMenu();

        LessonScript script(*m_form, {{11, [](TAC_1_Form *lesson) { lesson->close(); }}});
        dispatch(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        QCOMPARE(boxes.seen.size(), 1);
        verifyBackOnTheMenu();
        QVERIFY(good.restore());
    }

    // A lesson whose page stops answering after its first frame is failed within 5 s of that
    // frame, with the message of a lesson that cannot play; its renderer is ended, the menu's
    // is the same as before, and the menu takes the next key.
    void hungLessonEndsInItsBoxAndTheMenu_data()
    {
        QTest::addColumn<QString>("movie");
        QTest::newRow("loops forever") << "HangingLesson.swf";
        QTest::newRow("works 10 s in each frame") << "SlowFrameLesson.swf";
    }
    void hungLessonEndsInItsBoxAndTheMenu()
    {
        QFETCH(QString, movie);
        const QString path = m_tree.filePath(QStringLiteral("BAK/21.bak"));
        testsupport::RestoredFile good(path);
        QVERIFY(good.isValid());
        QVERIFY(writeLesson(path, movie));
        const qint64 menu = m_form->player()->page()->renderProcessPid();
        QVERIFY(menu != 0);

        QElapsedTimer sinceShown;
        qint64 lessonRenderer = 0;
        qint64 shownToFailure = -1;
        auto watching = std::make_unique<QObject>();
        connect(m_form->lessonPlayers(), &player::LessonPlayers::taken, watching.get(),
                [&](player::FlashPlayer *fls) {
                    auto *lesson = qobject_cast<TAC_1_Form *>(fls->parentWidget());
                    QVERIFY(lesson);
                    connect(lesson, &TAC_1_Form::lessonShown, watching.get(), [&, fls] {
                        sinceShown.start();
                        lessonRenderer = fls->page()->renderProcessPid();
                    });
                    connect(lesson, &TAC_1_Form::lessonFailed, watching.get(), [&] {
                        shownToFailure = sinceShown.isValid() ? sinceShown.elapsed() : -1;
                    });
                });
        testsupport::MessageBoxRecorder boxes;
        dispatch(QStringLiteral("Group"), QStringLiteral("Group2"));
        // The box was answered at once; the dispatch is over right after it.
        const qint64 shownToBoxAnswered = sinceShown.isValid() ? sinceShown.elapsed() : -1;
        watching.reset();
        qInfo("%s: from the lesson's first frame %lld ms to its failure, %lld ms to its box "
              "answered",
              qPrintable(movie), shownToFailure, shownToBoxAnswered);
        QVERIFY(shownToFailure >= 0);
        QVERIFY(shownToBoxAnswered <= 5000);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.first().text, QStringLiteral("课件无法播放：BAK/21.bak"));
        QVERIFY(lessonRenderer != 0 && lessonRenderer != menu);
        QTRY_VERIFY_WITH_TIMEOUT(processGone(lessonRenderer), 5000);
        QCOMPARE(m_form->player()->page()->renderProcessPid(), menu);
        verifyBackOnTheMenu();
        QVERIFY(good.restore());
        verifyMenuOpensTheCourse();
        QCOMPARE(boxes.seen.size(), 1);
    }

    // Every renderer of the player killed at once, as the kernel's out-of-memory killer would:
    // a lesson up fails with the message of a lesson that stopped, the menu starts anew, and
    // it takes the next key and opens the course.
    void killedRenderersBringBackTheMenu_data()
    {
        QTest::addColumn<bool>("inLesson");
        QTest::newRow("with a lesson up") << true;
        QTest::newRow("at the menu") << false;
    }
    void killedRenderersBringBackTheMenu()
    {
        QFETCH(bool, inLesson);
        QList<qint64> killed;
        auto killAll = [&] {
            QList<player::FlashPlayer *> players{m_form->player()};
            for (TAC_1_Form *window : waitingWindows(*m_form))
                players.append(window->player());
            const QList<qint64> below = testsupport::descendantProcesses();
            for (player::FlashPlayer *fls : std::as_const(players)) {
                const qint64 pid = fls->page()->renderProcessPid();
                if (pid != 0 && below.contains(pid) && !killed.contains(pid))
                    killed.append(pid);
            }
            for (qint64 pid : std::as_const(killed))
                ::kill(pid_t(pid), SIGKILL);
        };
        QSignalSpy menuReplaced(m_form->player(), &player::FlashPlayer::pageReplaced);
        testsupport::MessageBoxRecorder boxes;
        if (inLesson) {
            LessonScript script(*m_form, {{11, [&](TAC_1_Form *) { killAll(); }}});
            dispatch(QStringLiteral("Group"), QStringLiteral("Group1"));
            QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
            QVERIFY(script.done());
            QCOMPARE(boxes.seen.size(), 1);
            QCOMPARE(boxes.seen.first().text, QStringLiteral("课件已停止运行：BAK/11.bak"));
        } else {
            killAll();
        }
        // The menu's, the lesson's and the waiting loader's; at the menu, the menu's and one
        // waiting loader's.
        QCOMPARE(killed.size(), inLesson ? 3 : 2);
        for (qint64 pid : std::as_const(killed))
            QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(menuReplaced.size(), 1, 5000);
        verifyBackOnTheMenu();
        QVERIFY(!killed.contains(m_form->player()->page()->renderProcessPid()));
        verifyMenuOpensTheCourse();
        QCOMPARE(boxes.seen.size(), inLesson ? 1 : 0);
    }

    // The waiting loader's renderer killed while a lesson is up: the next lesson still plays,
    // with no message.
    void killedWaitingPlayerIsReplacedBeforeItIsNeeded()
    {
        qint64 killed = 0;
        bool gone = false;
        LessonScript script(
            *m_form,
            {
                {11,
                 [&](TAC_1_Form *lesson) {
                     const QList<TAC_1_Form *> waiting = waitingWindows(*m_form, lesson);
                     if (waiting.size() == 1 &&
                         rendererPid(waiting.first()) != rendererPid(lesson)) {
                         killed = rendererPid(waiting.first());
                         ::kill(pid_t(killed), SIGKILL);
                         gone = QTest::qWaitFor([&] { return processGone(killed); }, 5000);
                     }
                     press(lesson, lessonscreen::Button::Next);
                 }},
                {12, [](TAC_1_Form *lesson) { press(lesson, lessonscreen::Button::Menu); }},
            });
        testsupport::MessageBoxRecorder boxes;
        dispatch(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(script.failure.isEmpty(), qPrintable(script.failure));
        QVERIFY(script.done());
        QVERIFY(killed != 0);
        QVERIFY(gone);
        QCOMPARE(boxes.seen.size(), 0);
        verifyBackOnTheMenu();
    }
};

PLAYER_TEST_MAIN(TestLessonMainWindow)

#include "tst_lessonmainwindow.moc"
