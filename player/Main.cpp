#include "Main.h"

#include "ApplicationEvents.h"
#include "LessonPlayers.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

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
    m_lessonPlayers = new LessonPlayers(folder, settings, LessonPlayers::defaultPoolSize, this);
    connect(fls, &FlashPlayer::movieReady, m_lessonPlayers, &LessonPlayers::prepare);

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
    m_dispatcher.flsFSCommand(command, args);
}

void TMain_Form::fsChange(const QString &command, const QString &args)
{
    m_dispatcher.fsChange(command, args);
}

void TMain_Form::ShowLesson(int code, const QString &request)
{
    Q_UNUSED(code);
    LessonHost &host = *this;
    auto lesson = std::make_unique<TAC_1_Form>(m_lessonPlayers->take(), host);
    lesson->player()->callFunction(request);
    lesson->exec();
    // The lesson is unloaded; its player waits for a later lesson window.
    m_lessonPlayers->recycle(lesson->takePlayer());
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
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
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
