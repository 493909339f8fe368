#include "AC_1.h"

#include "CourseCommand.h"
#include "FlashPlayer.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace player {

const QString TAC_1_Form::lessonShownCommand = QStringLiteral("veradane:lessonShown");

namespace {

QRect screenArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TAC_1_Form::TAC_1_Form(FlashPlayer *player, LessonHost &host, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), fls(player), FHost(host)
{
    setObjectName(QStringLiteral("AC_1_Form"));
    setWindowTitle(QStringLiteral("AC_1_Form"));
    // Without a window manager the full-screen state alone leaves the window small.
    setGeometry(screenArea());
    setWindowState(Qt::WindowFullScreen);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fls->setParent(this);
    layout->addWidget(fls);
    setFocusProxy(fls);
    connect(fls, &FlashPlayer::fsCommand, this, &TAC_1_Form::flsFSCommand);
}

TAC_1_Form::~TAC_1_Form()
{
    if (FHost.minimizedLesson() == this)
        FHost.setMinimizedLesson(nullptr);
    if (FLoop)
        FLoop->quit();
    if (fls)
        fls->release();
}

void TAC_1_Form::flsFSCommand(const QString &command, const QString &args)
{
    if (command == lessonShownCommand) {
        emit lessonShown();
        return;
    }
    if (FEnded || !FEngaged)
        return;
    switch (parseCourseCommand(command)) {
    case CourseCommand::Group:
    case CourseCommand::Class:
    case CourseCommand::Return:
    case CourseCommand::Quit:
        FHost.setMinimizedLesson(nullptr);
        FHost.setPendingCommand(command, args);
        endLesson();
        break;
    case CourseCommand::Mini:
        FHost.setMinimizedLesson(this);
        FHost.minimizeApplication();
        break;
    case CourseCommand::None:
        break;
    }
}

void TAC_1_Form::begin()
{
    FEnded = false;
    FEngaged = true;
}

void TAC_1_Form::waitOffScreen()
{
    FEngaged = false;
    // Just beyond the screen's right edge, at the size it will have there.
    setGeometry(screenArea().translated(screenArea().width(), 0));
    if (!isVisible())
        show();
}

int TAC_1_Form::exec()
{
    if (FEnded) {
        FEnded = false;
        return Rejected;
    }
    setResult(Rejected);
    FUp = true;
    setGeometry(screenArea());
    if (!isVisible())
        show();
    raise();
    activateWindow();
    if (fls)
        fls->setFocus();
    emit presented();
    QEventLoop loop;
    FLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    FLoop = nullptr;
    FEnded = false;
    return result();
}

void TAC_1_Form::endLesson()
{
    if (FHost.minimizedLesson() == this)
        FHost.setMinimizedLesson(nullptr);
    FEnded = true;
    FEngaged = false;
    const bool wasUp = FUp;
    FUp = false;
    // It stays on the screen until what follows it is ready to show: the next lesson's
    // window, or the menu (see LessonPlayers::uncover).
    if (wasUp)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (FLoop)
        FLoop->quit();
    if (wasUp)
        emit lessonEnded();
}

void TAC_1_Form::closeEvent(QCloseEvent *event)
{
    // The system's close ends the lesson; the window itself stays for a later one.
    event->ignore();
    if (FUp)
        endLesson();
}

void TAC_1_Form::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (fls)
        fls->recreate();
}

void TAC_1_Form::keyPressEvent(QKeyEvent *event)
{
    // Only a lesson's command or the system's close ends a lesson; Esc does not.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace player
