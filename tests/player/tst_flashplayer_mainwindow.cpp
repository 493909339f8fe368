// SPDX-License-Identifier: Apache-2.0
#include "FlashPlayerSupport.h"

#include "player/Desktop.h"
#include "player/LessonPlayers.h"
#include "player/Main.h"

#include <QChildEvent>
#include <QDir>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QXmlStreamReader>

using player::FlashPlayer;
using player::TMain_Form;
using namespace playertest;

namespace {

// Hands the events of the objects it watches to a function, and lets them through.
class EventWatch : public QObject
{
public:
    explicit EventWatch(std::function<void(QObject *, QEvent *)> seen) : m_seen(std::move(seen)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_seen(watched, event);
        return false;
    }

private:
    std::function<void(QObject *, QEvent *)> m_seen;
};

} // namespace

// TMain_Form around its player, driven by the Probe movie's commands.
class TestFlashPlayerMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_form = std::make_unique<TMain_Form>(
            QDir::tempPath() + '/', QStringLiteral(":/testmovies/Probe.swf"), buildSettings());
        QSignalSpy ready(m_form->player(), &FlashPlayer::movieReady);
        m_form->showFullScreen();
        QVERIFY(ready.wait(30000));
    }
    void cleanup() { m_form.reset(); }
    // The first lesson player starts only once the menu's first frame has been painted: started
    // at once, its page held that paint back.
    void lessonPlayersStartAfterTheMenusFirstPaint()
    {
        m_form.reset();
        TMain_Form form(QDir::tempPath() + '/', QStringLiteral(":/testmovies/Probe.swf"),
                        buildSettings());
        QStringList seen;
        QEventLoop loop;
        EventWatch watch([&](QObject *watched, QEvent *event) {
            if (event->type() == QEvent::ChildAdded && watched == &form &&
                static_cast<QChildEvent *>(event)->child()->isWidgetType()) {
                seen << QStringLiteral("lesson window");
                loop.quit();
            } else if (event->type() == QEvent::Paint && watched != &form &&
                       seen.endsWith(QStringLiteral("ready"))) {
                seen << QStringLiteral("paint");
            }
        });
        // Connected after the window's own handler, which runs first.
        connect(form.player(), &FlashPlayer::movieReady, &loop, [&] {
            seen << QStringLiteral("ready");
            QVERIFY(form.player()->focusProxy());
            form.player()->focusProxy()->installEventFilter(&watch);
        });
        form.installEventFilter(&watch);
        form.showFullScreen();
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(seen, QStringList({"ready", "paint", "lesson window"}));
        QCOMPARE(form.lessonPlayers()->windows().size(), 1);
    }
    void coversTheScreenWithoutFrame()
    {
        QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(m_form->windowState() & Qt::WindowFullScreen);
        QCOMPARE(m_form->geometry(), QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(m_form->player()->geometry(), m_form->rect());
        QVERIFY(!m_form->windowIcon().isNull());
    }
    void commandsOfLaterIssuesDoNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("args");
        // "Group", "Class" and "Return" open lessons and restart the menu: tst_lessonmainwindow.
        QTest::newRow("other case") << "mini"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void commandsOfLaterIssuesDoNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, args);
        const int before = bump();
        send(command, args);
        QVERIFY(m_form->isVisible());
        QVERIFY(!(m_form->windowState() & Qt::WindowMinimized));
        QCOMPARE(bump(), before + 1); // the movie was not restarted
    }
    // "MINI" minimises the program where the desktop can bring it back (a window manager, a
    // Wayland compositor); on X without a window manager it would leave a black screen, and does
    // nothing.
    void miniAndRestoreFromTheMenu()
    {
        const bool restorable = player::canRestoreMinimized();
        const int before = bump();
        send(QStringLiteral("MINI"));
        if (restorable)
            QVERIFY(offTheScreen());
        QCOMPARE(bool(m_form->windowState() & Qt::WindowMinimized), restorable);
        QCOMPARE(m_form->player()->isSuspended(), restorable);
        QVERIFY(!m_form->minimizedLesson());

        // The user brings the program back.
        m_form->setWindowState(m_form->windowState() & ~Qt::WindowMinimized);
        QTRY_VERIFY(!(m_form->windowState() & Qt::WindowMinimized));
        QVERIFY(m_form->isVisible());
        QVERIFY(m_form->windowState() & Qt::WindowFullScreen);
        QVERIFY(!m_form->player()->isSuspended());
        QVERIFY(!m_form->minimizedLesson());
        QCOMPARE(bump(), before + 1); // the menu is as it was
    }
    // A lesson is a layer over the menu: the restore leaves it on top with the keyboard, and the
    // menu under it stays suspended.
    void restoreBringsBackTheMinimizedLesson()
    {
        if (!player::canRestoreMinimized())
            QSKIP("nothing on this desktop restores a minimised window");
        QWidget lesson(m_form.get());
        lesson.setFocusPolicy(Qt::StrongFocus);
        lesson.setGeometry(m_form->rect());
        lesson.show();
        lesson.raise();
        m_form->player()->suspend();
        m_form->setMinimizedLesson(&lesson);
        send(QStringLiteral("MINI"));
        QVERIFY(offTheScreen());
        QVERIFY(m_form->windowState() & Qt::WindowMinimized);

        m_form->setWindowState(m_form->windowState() & ~Qt::WindowMinimized);
        QTRY_VERIFY(!(m_form->windowState() & Qt::WindowMinimized));
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->childAt(m_form->rect().center()), &lesson);
        QCOMPARE(m_form->focusWidget(), &lesson);
        QVERIFY(m_form->player()->isSuspended());
        QCOMPARE(m_form->minimizedLesson(), &lesson);
    }
    void resizeKeepsTheMovieGoing()
    {
        const int before = bump();
        m_form->setGeometry(0, 0, 800, 700);
        QTRY_COMPARE(m_form->player()->size(), QSize(800, 700));
        // The page lays the player out anew before it answers a later call.
        QCOMPARE(bump(), before + 1);
        // The element follows the new size.
        bool done = false;
        QString size;
        m_form->player()->page()->runJavaScript(
            QStringLiteral("(function () { const r = document.querySelector('ruffle-player')"
                           ".getBoundingClientRect(); return r.width + 'x' + r.height; })()"),
            [&](const QVariant &value) {
                size = value.toString();
                done = true;
            });
        QTRY_VERIFY(done);
        QCOMPARE(size, QStringLiteral("800x700"));
    }

private:
    void send(const QString &command, const QString &args = {})
    {
        QSignalSpy commands(m_form->player(), &FlashPlayer::fsCommand);
        QCOMPARE(
            playertest::callFunction(
                *m_form->player(), invoke(QStringLiteral("send"), {string(command), string(args)})),
            QStringLiteral("<true/>"));
        // The window's own handler, connected first, has run once the spy sees the signal.
        QTRY_VERIFY_WITH_TIMEOUT(!commands.isEmpty(), 5000);
    }
    // A window manager iconifies the window some time after the program asks; a user can bring
    // it back only then.
    bool offTheScreen() const
    {
        return QTest::qWaitFor([&] { return !m_form->windowHandle()->isExposed(); }, 10000);
    }
    int bump()
    {
        QXmlStreamReader xml(
            playertest::callFunction(*m_form->player(), invoke(QStringLiteral("bump"))));
        return xml.readNextStartElement() ? xml.readElementText().toInt() : -1;
    }
    std::unique_ptr<TMain_Form> m_form;
};

PLAYER_TEST_MAIN(TestFlashPlayerMainWindow)

#include "tst_flashplayer_mainwindow.moc"
