#include "AC_1.h"

#include "FlashPlayer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace player {

TAC_1_Form::TAC_1_Form(FlashPlayer *player, LessonHost &host, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), fls(player), m_host(host)
{
    setObjectName(QStringLiteral("AC_1_Form"));
    setWindowTitle(QStringLiteral("AC_1_Form"));
    // Without a window manager the full-screen state alone leaves the window small.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    setWindowState(Qt::WindowFullScreen);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(fls, &FlashPlayer::fsCommand, this, &TAC_1_Form::flsFSCommand);
    // A player kept running off screen stays there until this window shows: only a shown
    // view runs its movie, and the loader has to run to take its request.
    if (!fls->isVisible())
        adoptPlayer();
}

TAC_1_Form::~TAC_1_Form()
{
    if (m_host.minimizedLesson() == this)
        m_host.setMinimizedLesson(nullptr);
    if (fls) {
        fls->release();
        delete fls;
    }
}

FlashPlayer *TAC_1_Form::takePlayer()
{
    FlashPlayer *player = fls;
    if (player) {
        disconnect(player, nullptr, this, nullptr);
        player->hide();
        player->setParent(nullptr);
        fls = nullptr;
    }
    return player;
}

void TAC_1_Form::flsFSCommand(const QString &command, const QString &args)
{
    if (command == QLatin1String("Group") || command == QLatin1String("Class") ||
        command == QLatin1String("Return") || command == QLatin1String("Quit")) {
        m_host.setMinimizedLesson(nullptr);
        m_host.setPendingCommand(command, args);
        m_closedByCommand = true;
        close();
    } else if (command == QLatin1String("MINI")) {
        m_host.setMinimizedLesson(this);
        m_host.minimizeApplication();
    }
}

int TAC_1_Form::exec()
{
    if (m_closedByCommand)
        return Rejected;
    return QDialog::exec();
}

void TAC_1_Form::adoptPlayer()
{
    if (!fls || fls->parentWidget() == this)
        return;
    fls->hide();
    fls->setAttribute(Qt::WA_DontShowOnScreen, false);
    layout()->addWidget(fls);
    fls->show();
}

void TAC_1_Form::setVisible(bool visible)
{
    // Taken over before the window shows, so that the player is shown with it.
    if (visible)
        adoptPlayer();
    QDialog::setVisible(visible);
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
