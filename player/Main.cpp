// SPDX-License-Identifier: Apache-2.0
#include "Main.h"

#include "ApplicationEvents.h"
#include "Desktop.h"
#include "LessonPlayers.h"
#include "Texts.h"

#include "gui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace player {

const QString TMain_Form::menuMovie = QStringLiteral(":/movies/Menu.swf");

TMain_Form::TMain_Form(const QString &folder, const QString &movie,
                       const FlashPlayer::Settings &playerSettings, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    FlashPlayer::Settings settings = playerSettings;
    if (!settings.background.isValid())
        settings.background = QColor(menuBackground);
    setObjectName(QStringLiteral("Main_Form"));
    setWindowIcon(QIcon(QStringLiteral(":/player/icon.png")));
    setAttribute(Qt::WA_DeleteOnClose, false);

    fls = new FlashPlayer(movie, settings, folder, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fls);
    setFocusProxy(fls);
    fls->setRole(QStringLiteral("menu"));
    connect(fls, &FlashPlayer::fsCommand, this, &TMain_Form::flsFSCommand);
    // The menu's renderer ended: the menu starts anew in a new one, and takes the keys once it
    // runs, unless a lesson is up (which gives them back when it ends).
    connect(fls, &FlashPlayer::pageReplaced, this, [this] {
        connect(
            fls, &FlashPlayer::movieReady, this,
            [this] {
                if (inLesson())
                    return;
                activateWindow();
                fls->setFocus();
            },
            Qt::SingleShotConnection);
    });

    // The lesson players start once the menu's first frame is on the screen, so that they do
    // not slow its start: started when the menu's first frame had run, the first one held that
    // frame's paint back.
    LessonHost &host = *this;
    FLessonPlayers =
        new LessonPlayers(folder, settings, host, this, LessonPlayers::defaultPoolSize, this);
    connect(fls, &FlashPlayer::movieReady, this, &TMain_Form::prepareLessonsOncePainted);

    // Full screen must not depend on a window manager honouring the request: the window
    // covers the screen by itself and follows a change of its resolution. It is the primary
    // screen's alone, however many there are.
    QScreen *screen = QGuiApplication::primaryScreen();
    setScreen(screen);
    setGeometry(screen->geometry());
    connect(screen, &QScreen::geometryChanged, this,
            [this](const QRect &area) { setGeometry(area); });

    ApplicationEvents1 = new ApplicationEvents(this);
    connect(ApplicationEvents1, &ApplicationEvents::restore, this,
            &TMain_Form::ApplicationEvents1Restore);
}

TMain_Form::~TMain_Form()
{
    fls->release();
    // The lesson windows are children too; their pool frees them, before the rest goes.
    delete FLessonPlayers;
}

void TMain_Form::prepareLessonsOncePainted()
{
    QWidget *view = fls->focusProxy();
    if (FState == State::Started || !view || !isVisible()) {
        FState = State::Started;
        FLessonPlayers->prepare();
        return;
    }
    if (FState == State::WaitingForPaint)
        return;
    FState = State::WaitingForPaint;
    view->installEventFilter(this);
    // Should no paint come, the lessons start all the same.
    QTimer::singleShot(firstPaintWaitMs, this, &TMain_Form::menuPainted);
}

void TMain_Form::menuPainted()
{
    if (FState == State::Started)
        return;
    FState = State::Started;
    if (QWidget *view = fls->focusProxy())
        view->removeEventFilter(this);
    FLessonPlayers->prepare();
}

bool TMain_Form::eventFilter(QObject *watched, QEvent *event)
{
    // Once the paint of the menu's frame is through, on the next turn of the event loop.
    if (event->type() == QEvent::Paint && watched == fls->focusProxy())
        QTimer::singleShot(0, this, &TMain_Form::menuPainted);
    return QWidget::eventFilter(watched, event);
}

void TMain_Form::flsFSCommand(const QString &command, const QString &args)
{
    FDispatcher.flsFSCommand(command, args);
}

void TMain_Form::lessonsEnded()
{
    TAC_1_Form *last = FLesson;
    const QString failure = last ? last->failure() : QString();
    const QString message = failure.isEmpty()       ? QString()
                            : last->rendererEnded() ? texts::lessonStopped(last->lessonFile())
                                                    : texts::lessonCannotPlay(last->lessonFile());
    recycleLesson();
    fls->setEnabled(true);
    fls->resume();
    // The last lesson's window stays until the menu, which "Return" starts again, can be seen.
    if (fls->isMovieReady())
        uncoverMenu();
    else
        connect(fls, &FlashPlayer::movieReady, this, &TMain_Form::uncoverMenu,
                Qt::ConnectionType(Qt::SingleShotConnection | Qt::UniqueConnection));
    // A failed lesson ended with no command; its message stands over the menu.
    if (!message.isEmpty())
        gui::openMessage(message, QMessageBox::NoIcon, this);
    emit lessonsOver();
}

void TMain_Form::uncoverMenu()
{
    if (inLesson())
        return;
    FLessonPlayers->uncover();
    FLessonPlayers->restartFinished();
    // A failed lesson's box keeps the keys until it is answered.
    if (!QApplication::activeModalWidget())
        activateWindow();
    fls->setFocus();
}

void TMain_Form::recycleLesson()
{
    if (TAC_1_Form *lesson = FLesson) {
        FLesson = nullptr;
        FLessonPlayers->recycle(lesson);
    }
}

namespace {

// The loader's path, BAK, two backslashes, NN.bak and a blank, as the course folder names it:
// "BAK/NN.bak".
QString lessonFile(const ExternalInterfaceCall &request)
{
    QString path = request.arguments.at(0).toString().trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

} // namespace

void TMain_Form::ShowLesson(const ExternalInterfaceCall &request)
{
    // The lesson before stays on the screen until this one covers it.
    recycleLesson();
    // Under the lesson the menu takes no input.
    fls->setEnabled(false);
    TAC_1_Form *lesson = FLessonPlayers->take(lessonFile(request));
    FLesson = lesson;
    connect(lesson, &TAC_1_Form::lessonEnded, &FDispatcher, &Dispatcher::lessonEnded,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    lesson->ask(request.name, request.arguments);
    // Covered by the lesson, the menu neither plays nor draws.
    fls->suspend();
    lesson->present();
}

void TMain_Form::gotoMenuFrame(const QString &target, int frame)
{
    fls->gotoFrame(target, frame);
}

void TMain_Form::quitApplication()
{
    QCoreApplication::exit(0);
}

void TMain_Form::setMinimizedLesson(QWidget *lesson)
{
    FMinimizedLesson = lesson;
}

QWidget *TMain_Form::minimizedLesson() const
{
    return FMinimizedLesson;
}

void TMain_Form::minimizeApplication()
{
    // Where nothing can bring the program back, minimising would leave a black screen.
    if (!canRestoreMinimized())
        return;
    fls->suspend();
    setWindowState(windowState() | Qt::WindowMinimized);
}

void TMain_Form::ApplicationEvents1Restore()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    show();
    raise();
    activateWindow();
    // The lesson is still the layer on top; only the menu has to play again.
    if (FMinimizedLesson) {
        FMinimizedLesson->setFocus();
    } else {
        fls->resume();
        fls->setFocus();
    }
}

void TMain_Form::bringToFront()
{
    if (windowState() & Qt::WindowMinimized) {
        // Shown again, the window's state change brings the lesson or the menu back to life.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
        show();
    }
    raise();
    activateWindow();
}

void TMain_Form::closeEvent(QCloseEvent *event)
{
    // The system's close of a lesson ends the lesson, not the program; while a lesson is on
    // its way it waits for it.
    if (FLesson && FLesson->isUp()) {
        event->ignore();
        FLesson->close();
        return;
    }
    if (inLesson()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TMain_Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fls->recreate();
}

} // namespace player
