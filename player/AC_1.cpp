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
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), fls(player), m_host(host)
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
    if (m_host.minimizedLesson() == this)
        m_host.setMinimizedLesson(nullptr);
    if (m_loop)
        m_loop->quit();
    if (fls)
        fls->release();
}

void TAC_1_Form::flsFSCommand(const QString &command, const QString &args)
{
    if (command == lessonShownCommand) {
        emit lessonShown();
        return;
    }
    if (m_ended || !m_engaged)
        return;
    switch (parseCourseCommand(command)) {
    case CourseCommand::Group:
    case CourseCommand::Class:
    case CourseCommand::Return:
    case CourseCommand::Quit:
        m_host.setMinimizedLesson(nullptr);
        m_host.setPendingCommand(command, args);
        endLesson();
        break;
    case CourseCommand::Mini:
        m_host.setMinimizedLesson(this);
        m_host.minimizeApplication();
        break;
    case CourseCommand::None:
        break;
    }
}

void TAC_1_Form::begin()
{
    m_ended = false;
    m_engaged = true;
}

void TAC_1_Form::waitOffScreen()
{
    m_engaged = false;
    // Just beyond the screen's right edge, at the size it will have there.
    setGeometry(screenArea().translated(screenArea().width(), 0));
    if (!isVisible())
        show();
}

int TAC_1_Form::exec()
{
    if (m_ended) {
        m_ended = false;
        return Rejected;
    }
    setResult(Rejected);
    m_up = true;
    setGeometry(screenArea());
    if (!isVisible())
        show();
    raise();
    activateWindow();
    if (fls)
        fls->setFocus();
    emit presented();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    m_ended = false;
    return result();
}

void TAC_1_Form::endLesson()
{
    if (m_host.minimizedLesson() == this)
        m_host.setMinimizedLesson(nullptr);
    m_ended = true;
    m_engaged = false;
    const bool wasUp = m_up;
    m_up = false;
    // It stays on the screen until what follows it is ready to show: the next lesson's
    // window, or the menu (see LessonPlayers::uncover).
    if (wasUp)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (m_loop)
        m_loop->quit();
    if (wasUp)
        emit lessonEnded();
}

void TAC_1_Form::closeEvent(QCloseEvent *event)
{
    // The system's close ends the lesson; the window itself stays for a later one.
    event->ignore();
    if (m_up)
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
