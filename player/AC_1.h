// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CourseCommand.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace player {

class FlashPlayer;

// What a lesson window reaches of the main window.
class LessonHost
{
public:
    virtual ~LessonHost() = default;
    // The main window's FMinimizedLesson; nullptr is none.
    virtual void setMinimizedLesson(QWidget *lesson) = 0;
    virtual QWidget *minimizedLesson() const = 0;
    virtual void minimizeApplication() = 0;
};

// The lesson window: a borderless layer that covers the main window, whose player runs the
// loader movie. Put over the menu by the dispatch; ended by the lesson's commands or by the
// system's close. It is never a window of its own: a window manager would move a waiting
// one onto the screen and list it in the task bar. Between lessons it waits under the menu,
// so that taking it moves no view and shows none anew.
class TAC_1_Form : public QWidget
{
    Q_OBJECT
public:
    // The fscommand with which the loader says that it put the lesson movie on its stage. That
    // it could not reaches the window as the player's movieFailed.
    static const QString lessonShownCommand;
    // How long a lesson may take to show once it is up before it counts as failed.
    static constexpr int defaultShowTimeoutMs = 15000;

    // fls runs the loader movie; the window takes it over as its only child. stage: the
    // widget the window covers when up.
    TAC_1_Form(FlashPlayer *fls, LessonHost &host, QWidget *stage);
    ~TAC_1_Form() override;

    FlashPlayer *player() const { return fls; }
    void flsFSCommand(const QString &command, const QString &args);

    // Under everything else on the stage, its player running; it takes no commands until
    // begin().
    void waitUnderneath();
    // Taken for the lesson of file (as "BAK/11.bak"): from now its player's commands are the
    // lesson's.
    void begin(const QString &file = QString());
    // Asks the loader for the lesson (the callback name and its arguments). Should the
    // player's renderer end before the lesson shows, the lesson is asked for again, once, of
    // the new page: the lesson file is not at fault.
    void ask(const QString &name, const QJsonArray &arguments);
    // Covers the stage until the lesson ends, by a command, the system's close or a failure,
    // which lessonEnded tells: over the menu once the lesson shows, over another lesson at
    // once. A lesson that a command ended before this is not shown; one that fails leaves its
    // message over the menu.
    void present();
    // On the screen as a lesson: from present() until the lesson ends.
    bool isUp() const { return FState == State::Up; }
    // The loader reported the lesson shown since begin().
    bool hasShown() const { return FShown; }
    // The lesson file given to begin().
    QString lessonFile() const { return FLessonFile; }
    // Why the last lesson failed; empty when it did not.
    QString failure() const { return FFailure; }
    // The last lesson failed because its renderer ended, not because of its file.
    bool rendererEnded() const { return FRendererEnded; }
    void setShowTimeout(int ms) { FShowTimer.setInterval(ms); }

signals:
    // The loader put the lesson movie on its stage: from now it takes every press.
    void lessonShown();
    // On the screen, above the menu.
    void presented();
    // The lesson taken by begin() ended: call is the command that ended it, the empty call
    // when the system's close or a failure did. Up to now, the window stays on the screen
    // until what follows it covers it or the menu can be seen (LessonPlayers::uncover).
    void lessonEnded(const player::CourseCall &call);
    // The lesson could not play; the lesson ends with no command.
    void lessonFailed(const QString &reason);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window's life: waiting under the menu for a lesson; taken for one (begin); on the
    // screen (present); its lesson over, until it waits again.
    enum class State { Waiting, Taken, Up, Ended };

    void cover();
    bool anotherLessonCovers() const;
    void endLesson(const CourseCall &call);
    void fail(const QString &reason);

    QPointer<FlashPlayer> fls;
    LessonHost &FHost;
    State FState = State::Taken;
    QTimer FShowTimer;
    QString FLessonFile;
    QString FRequestName;
    QJsonArray FRequestArguments;
    bool FAskedAgain = false;
    QString FFailure;
    bool FShown = false;
    bool FCovering = false; // raised over the stage since present()
    bool FRendererEnded = false;
};

} // namespace player
