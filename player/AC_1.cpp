// SPDX-License-Identifier: Apache-2.0
#include "AC_1.h"

#include "player/flash/FlashPlayer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace player {

const QString TAC_1_Form::lessonShownCommand = QStringLiteral("veradane:lessonShown");

TAC_1_Form::TAC_1_Form(FlashPlayer *player, LessonHost &host, QWidget *stage)
    : QWidget(stage, Qt::FramelessWindowHint), fls(player), FHost(host)
{
    setObjectName(QStringLiteral("AC_1_Form"));
    setWindowTitle(QStringLiteral("AC_1_Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fls->setParent(this);
    layout->addWidget(fls);
    setFocusProxy(fls);
    connect(fls, &FlashPlayer::fsCommand, this, &TAC_1_Form::flsFSCommand);
    // Ruffle's own failures (a panic, running out of memory, an error while a movie is
    // built) end the lesson as the loader's own report does.
    connect(fls, &FlashPlayer::movieFailed, this, &TAC_1_Form::fail);

    FShowTimer.setSingleShot(true);
    FShowTimer.setInterval(defaultShowTimeoutMs);
    connect(&FShowTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("not shown within %1 s").arg(FShowTimer.interval() / 1000.0));
    });

    // A layer, not a window: it follows the size of what it covers.
    setGeometry(stage->rect());
    stage->installEventFilter(this);
}

TAC_1_Form::~TAC_1_Form()
{
    if (FHost.minimizedLesson() == this)
        FHost.setMinimizedLesson(nullptr);
    if (fls)
        fls->release();
}

void TAC_1_Form::flsFSCommand(const QString &command, const QString &args)
{
    if (command == lessonShownCommand) {
        const bool first = !FShown;
        FShown = true;
        FShowTimer.stop();
        if (first && FState == State::Up && !FCovering)
            cover();
        emit lessonShown();
        return;
    }
    if (FState != State::Taken && FState != State::Up)
        return;
    const CourseCall call = parseCourseCall(command, args);
    switch (call.command) {
    case CourseCommand::Group:
    case CourseCommand::Class:
    case CourseCommand::Return:
    case CourseCommand::Quit:
        FHost.setMinimizedLesson(nullptr);
        endLesson(call);
        break;
    case CourseCommand::Mini:
        FHost.setMinimizedLesson(this);
        FHost.minimizeApplication();
        break;
    case CourseCommand::None:
        break;
    }
}

void TAC_1_Form::begin(const QString &file)
{
    FState = State::Taken;
    FShown = false;
    FLessonFile = file;
    FFailure.clear();
    FRendererEnded = false;
    FRequestName.clear();
    FRequestArguments = {};
    FAskedAgain = false;
    if (fls) {
        fls->setRole(QStringLiteral("lesson ") + (file.isEmpty() ? QStringLiteral("?") : file));
        fls->setMemoryWatched(true);
    }
}

void TAC_1_Form::ask(const QString &name, const QJsonArray &arguments)
{
    FRequestName = name;
    FRequestArguments = arguments;
    if (fls)
        fls->call(name, arguments);
}

void TAC_1_Form::waitUnderneath()
{
    FState = State::Waiting;
    FShowTimer.stop();
    if (fls) {
        fls->setRole(QStringLiteral("waiting lesson player"));
        fls->setMemoryWatched(false);
    }
    FCovering = false;
    lower();
    if (!isVisible())
        show();
}

void TAC_1_Form::present()
{
    if (FState == State::Up || FState == State::Ended)
        return;
    FState = State::Up;
    FCovering = false;
    if (fls) {
        fls->setFocus();
        fls->watchForHang(true);
    }
    if (!FShown)
        FShowTimer.start();
    // Over the menu the loader's stage would show until the lesson's first frame, so the menu
    // stays until then. Over the lesson before, it covers at once: that one can start its
    // loader again only once it is covered.
    if (FShown || anotherLessonCovers())
        cover();
}

bool TAC_1_Form::anotherLessonCovers() const
{
    const QList<TAC_1_Form *> lessons =
        parentWidget()->findChildren<TAC_1_Form *>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(lessons.begin(), lessons.end(), [this](const TAC_1_Form *other) {
        return other != this && other->FCovering;
    });
}

void TAC_1_Form::cover()
{
    FCovering = true;
    if (!isVisible())
        show();
    raise();
    emit presented();
}

void TAC_1_Form::fail(const QString &reason)
{
    if (FState != State::Taken && FState != State::Up)
        return;
    // A waiting player's renderer may be found ended only once its window was taken.
    if (fls && fls->rendererEnded() && !FShown && !FAskedAgain && !FRequestName.isEmpty()) {
        FAskedAgain = true;
        std::fprintf(stderr, "VX590_Theory: lesson %s is asked for again: %s\n",
                     qUtf8Printable(FLessonFile), qUtf8Printable(reason));
        connect(
            fls, &FlashPlayer::movieReady, this,
            [this] {
                QTimer::singleShot(0, this, [this] {
                    if ((FState != State::Taken && FState != State::Up) || !fls)
                        return;
                    fls->call(FRequestName, FRequestArguments);
                    if (FState == State::Up)
                        fls->watchForHang(true);
                });
            },
            Qt::SingleShotConnection);
        return;
    }
    FFailure = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    FRendererEnded = fls && fls->rendererEnded();
    std::fprintf(stderr, "VX590_Theory: lesson %s failed: %s\n",
                 qUtf8Printable(FLessonFile.isEmpty() ? QStringLiteral("?") : FLessonFile),
                 qUtf8Printable(FFailure));
    FHost.setMinimizedLesson(nullptr);
    // Its box comes over the menu, not over the loader's empty stage.
    if (FCovering) {
        FCovering = false;
        lower();
    }
    emit lessonFailed(FFailure);
    endLesson({});
}

void TAC_1_Form::endLesson(const CourseCall &call)
{
    if (FHost.minimizedLesson() == this)
        FHost.setMinimizedLesson(nullptr);
    // A lesson that sends its command from its first frame ends before the loader tells that
    // it shows: its frame is drawn, and it covers what was before until what follows it does.
    if (FState == State::Up && !FCovering && !call.isNone())
        cover();
    FState = State::Ended;
    FShowTimer.stop();
    if (fls) {
        fls->watchForHang(false);
        fls->setMemoryWatched(false);
    }
    emit lessonEnded(call);
}

void TAC_1_Form::closeEvent(QCloseEvent *event)
{
    // The system's close ends the lesson; the window itself stays for a later one.
    event->ignore();
    if (FState == State::Up)
        endLesson({});
}

void TAC_1_Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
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
    QWidget::keyPressEvent(event);
}

bool TAC_1_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace player
