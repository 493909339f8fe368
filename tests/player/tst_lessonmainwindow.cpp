#include "LessonFile.h"
#include "TestSupport.h"
#include "common/StartUp.h"
#include "player/AC_1.h"
#include "player/FlashPlayer.h"
#include "player/LessonPlayers.h"
#include "player/Main.h"
#include "tst_lessonscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

using player::TAC_1_Form;
using player::TMain_Form;

using lessonscreen::near;
using lessonscreen::pixel;
using lessonscreen::screenSize;

namespace {

QList<TAC_1_Form *> lessonWindows()
{
    QList<TAC_1_Form *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *lesson = qobject_cast<TAC_1_Form *>(widget))
            windows.append(lesson);
    }
    return windows;
}

// The dispatch runs the lessons in nested loops inside the handler of the menu's command, so
// what a test does while a lesson plays runs from here: each step is tried every 50 ms until
// it reports that it is done; a step that is not done within its time fails the drive.
class Drive : public QObject
{
public:
    struct Step
    {
        QString name;
        std::function<bool()> done;
        int timeoutMs = 20000;
    };

    explicit Drive(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Drive::tick);
        m_timer.start();
        m_clock.start();
    }
    bool finished() const { return m_steps.isEmpty(); }
    QString failure;

private:
    void tick()
    {
        if (m_steps.isEmpty() || !failure.isEmpty() || m_busy)
            return;
        m_busy = true;
        const bool done = m_steps.first().done();
        m_busy = false;
        if (done) {
            m_steps.removeFirst();
            m_clock.restart();
        } else if (m_clock.elapsed() > m_steps.first().timeoutMs) {
            failure = m_steps.first().name;
            // Leave the lessons so that the dispatch returns.
            for (TAC_1_Form *lesson : lessonWindows())
                lesson->close();
        }
    }

    QList<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_busy = false;
};

bool lessonShown(int code)
{
    return near(pixel(lessonscreen::markPoint(screenSize())), lessonscreen::markColour(code));
}

bool press(lessonscreen::Button button)
{
    const QList<TAC_1_Form *> lessons = lessonWindows();
    if (lessons.size() != 1 || !lessons.first()->player())
        return false;
    QWidget *input = lessons.first()->player()->focusProxy();
    if (!input)
        return false;
    const QPoint at = input->mapFromGlobal(lessonscreen::buttonPoint(screenSize(), button));
    QTest::mouseMove(input, at);
    QTest::mouseClick(input, Qt::LeftButton, {}, at);
    return true;
}

// A step that presses a lesson's button until that lesson leaves the screen: a press in the
// first moments of a lesson, on a busy machine, may find its view not yet taking input.
Drive::Step pressStep(const QString &name, lessonscreen::Button button, int code)
{
    auto last = std::make_shared<QElapsedTimer>();
    return {name, [=] {
                if (!lessonShown(code))
                    return last->isValid();
                if (!last->isValid() || last->elapsed() > 1500) {
                    press(button);
                    last->start();
                }
                return false;
            }};
}

} // namespace

class TestLessonMainWindow : public QObject
{
    Q_OBJECT

    testsupport::InstalledTree m_tree;
    std::unique_ptr<TMain_Form> m_form;

private slots:
    void init()
    {
        QVERIFY(m_tree.copied());
        m_form = std::make_unique<TMain_Form>(m_tree.folder());
        m_form->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_form->fls->isMovieReady(), 20000);
    }
    void cleanup() { m_form.reset(); }

    // Lesson 11 from the menu, 12 from its "next" button, then back to the menu; never more
    // than one lesson window, and a lesson window is freed before the next one exists.
    void menuToLessonsAndBack()
    {
        int mostWindows = 0;
        connect(m_form->lessonPlayers(), &player::LessonPlayers::taken, this,
                [&] { mostWindows = qMax(mostWindows, int(lessonWindows().size()) + 1); });
        Drive drive({
            {"lesson 11", [] { return lessonShown(11); }},
            pressStep("next", lessonscreen::Button::Next, 11),
            {"lesson 12", [] { return lessonShown(12); }},
            pressStep("back to the menu", lessonscreen::Button::Menu, 12),
        });
        m_form->flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(drive.failure.isEmpty(), qPrintable(drive.failure));
        // The last press ended the dispatch; the drive sees its lesson gone a moment later.
        QTRY_VERIFY_WITH_TIMEOUT(drive.finished(), 5000);
        QCOMPARE(mostWindows, 1);
        QVERIFY(lessonWindows().isEmpty());
        QCOMPARE(m_form->FPendingCommand, QString());
        QCOMPARE(m_form->FPendingArgs, QString());
        // The menu was sent back to its start: it runs its first frame again.
        QTRY_VERIFY_WITH_TIMEOUT(m_form->fls->isMovieReady(), 20000);
        QVERIFY(m_form->isVisible());
    }

    void groupFromALessonOpensItsFirstLesson()
    {
        Drive drive({
            {"lesson 24", [] { return lessonShown(24); }},
            pressStep("next group", lessonscreen::Button::Next, 24),
            {"lesson 31", [] { return lessonShown(31); }},
            {"close",
             [] {
                 lessonWindows().first()->close();
                 return true;
             }},
        });
        m_form->flsFSCommand(QStringLiteral("Class"), QStringLiteral("Class2_4"));
        QVERIFY2(drive.failure.isEmpty(), qPrintable(drive.failure));
        QVERIFY(lessonWindows().isEmpty());
    }

    // "MINI" from a lesson minimises the program; restoring it shows the same lesson window,
    // which still plays and still takes commands.
    void minimiseAndRestoreALesson()
    {
        QPointer<TAC_1_Form> minimised;
        Drive drive({
            {"lesson 11", [] { return lessonShown(11); }},
            {"minimised",
             [&, last = std::make_shared<QElapsedTimer>()] {
                 minimised = qobject_cast<TAC_1_Form *>(m_form->FMinimizedLesson.data());
                 if (minimised && (minimised->windowState() & Qt::WindowMinimized) &&
                     (m_form->windowState() & Qt::WindowMinimized))
                     return true;
                 if (!last->isValid() || last->elapsed() > 1500) {
                     press(lessonscreen::Button::Minimise);
                     last->start();
                 }
                 return false;
             }},
            {"restore",
             [&] {
                 m_form->setWindowState(m_form->windowState() & ~Qt::WindowMinimized);
                 return true;
             }},
            {"restored",
             [&] {
                 const QList<TAC_1_Form *> lessons = lessonWindows();
                 return lessons.size() == 1 && lessons.first() == minimised &&
                        minimised->isVisible() &&
                        !(minimised->windowState() & Qt::WindowMinimized) && lessonShown(11) &&
                        m_form->FPendingCommand.isEmpty();
             }},
            pressStep("next", lessonscreen::Button::Next, 11),
            {"lesson 12", [] { return lessonShown(12); }},
            {"close",
             [] {
                 lessonWindows().first()->close();
                 return true;
             }},
        });
        m_form->flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group1"));
        QVERIFY2(drive.failure.isEmpty(), qPrintable(drive.failure));
        QVERIFY(minimised.isNull()); // freed with its lesson
        QVERIFY(m_form->FMinimizedLesson.isNull());
    }

    // A lesson file that does not hold a movie: an empty window that the system's close ends,
    // leaving nothing pending; the menu is back.
    void corruptLessonGivesAnEmptyWindow()
    {
        const QString path = m_tree.filePath(QStringLiteral("BAK/21.bak"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const QByteArray good = bytes;
        bytes.truncate(bytes.size() / 3);
        file.resize(0);
        file.write(bytes);
        file.close();

        QElapsedTimer shown;
        Drive drive({
            {"window",
             [&] {
                 if (lessonWindows().size() != 1 || !lessonWindows().first()->isVisible())
                     return false;
                 shown.start();
                 return true;
             }},
            {"stays empty",
             [&] {
                 if (!near(pixel(lessonscreen::markPoint(screenSize())), Qt::white) ||
                     !near(pixel(lessonscreen::stageToScreen(screenSize(), 20, 100)), Qt::white))
                     return false;
                 return shown.elapsed() > 3000;
             }},
            {"system close", [] { return lessonWindows().first()->close(); }},
        });
        m_form->flsFSCommand(QStringLiteral("Group"), QStringLiteral("Group2"));
        QVERIFY2(drive.failure.isEmpty(), qPrintable(drive.failure));
        QVERIFY(lessonWindows().isEmpty());
        QCOMPARE(m_form->FPendingCommand, QString());
        QVERIFY(m_form->isVisible());

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(good);
    }
};

int main(int argc, char *argv[])
{
    common::applyChromiumSandboxRule();
    player::FlashPlayer::registerScheme();
    QApplication app(argc, argv);
    TestLessonMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lessonmainwindow.moc"
