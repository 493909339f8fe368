#include "Main.h"

#include "ApplicationEvents.h"
#include "LessonPlayers.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>

namespace player {

const QString TMain_Form::menuMovie = QStringLiteral(":/movies/Menu.swf");

TMain_Form::TMain_Form(const QString &folder, const QString &movie,
                       const FlashPlayer::Settings &settings, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Main_Form"));
    setWindowIcon(QIcon(QStringLiteral(":/player/icon.png")));
    setAttribute(Qt::WA_DeleteOnClose, false);

    fls = new FlashPlayer(movie, settings, folder, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fls);
    setFocusProxy(fls);
    connect(fls, &FlashPlayer::fsCommand, this, &TMain_Form::flsFSCommand);

    // The lesson players start once the menu runs, so that they do not slow its start.
    LessonHost &host = *this;
    FLessonPlayers =
        new LessonPlayers(folder, settings, host, LessonPlayers::defaultPoolSize, this);
    connect(fls, &FlashPlayer::movieReady, FLessonPlayers, &LessonPlayers::prepare);

    // Full screen must not depend on a window manager honouring the request: the window
    // covers the screen by itself and follows a change of its resolution.
    QScreen *screen = QGuiApplication::primaryScreen();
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
}

void TMain_Form::flsFSCommand(const QString &command, const QString &args)
{
    // While a lesson is being prepared or shown the menu's commands do nothing: a second
    // click on the menu would otherwise open a second lesson from inside the first one's wait.
    if (FDispatching)
        return;
    FDispatching = true;
    FDispatcher.flsFSCommand(command, args);
    FDispatching = false;
    if (!FLessonsShown)
        return;
    FLessonsShown = false;
    setEnabled(true);
    fls->resume();
    // The last lesson's window stays until the menu, which "Return" starts again, can be seen.
    if (fls->isMovieReady())
        uncoverMenu();
    else
        connect(fls, &FlashPlayer::movieReady, this, &TMain_Form::uncoverMenu,
                Qt::ConnectionType(Qt::SingleShotConnection | Qt::UniqueConnection));
}

void TMain_Form::uncoverMenu()
{
    if (FDispatching)
        return;
    FLessonPlayers->uncover();
    FLessonPlayers->restartFinished();
    activateWindow();
    fls->setFocus();
}

void TMain_Form::fsChange(const QString &command, const QString &args)
{
    FDispatcher.fsChange(command, args);
}

void TMain_Form::ShowLesson(const ExternalInterfaceCall &request)
{
    FLessonsShown = true;
    setEnabled(false);
    TAC_1_Form *lesson = FLessonPlayers->take();
    lesson->player()->call(request.name, request.arguments);
    // Covered by the lesson, the menu neither plays nor draws.
    fls->suspend();
    lesson->exec();
    FLessonPlayers->recycle(lesson);
}

void TMain_Form::gotoMenuFrame(const QString &target, int frame)
{
    fls->gotoFrame(target, frame);
}

void TMain_Form::quitApplication()
{
    QCoreApplication::exit(0);
}

void TMain_Form::setPendingCommand(const QString &command, const QString &args)
{
    FPendingCommand = command;
    FPendingArgs = args;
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
    fls->suspend();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Lesson windows waiting off the screen are not the student's.
        const auto *lesson = qobject_cast<TAC_1_Form *>(window);
        if (window->isVisible() && (!lesson || lesson->isUp()))
            window->setWindowState(window->windowState() | Qt::WindowMinimized);
    }
}

void TMain_Form::ApplicationEvents1Restore()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    show();
    if (FMinimizedLesson) {
        FMinimizedLesson->setWindowState((FMinimizedLesson->windowState() & ~Qt::WindowMinimized) |
                                         Qt::WindowFullScreen);
        FMinimizedLesson->show();
        FMinimizedLesson->raise();
        FMinimizedLesson->activateWindow();
    } else {
        fls->resume();
        raise();
        activateWindow();
    }
}

void TMain_Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fls->recreate();
}

} // namespace player
