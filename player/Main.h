// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "AC_1.h"
#include "Dispatcher.h"
#include "player/flash/FlashPlayer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace player {

class ApplicationEvents;
class LessonPlayers;

// The player's main window: a borderless full-screen surface filled by the menu movie. Its
// dispatcher opens the lessons that the movies' commands name; the lessons' windows are
// layers inside it, so the program shows one window on any desktop.
class TMain_Form : public QWidget, private CourseActions, private LessonHost
{
    Q_OBJECT
public:
    static const QString menuMovie;
    // The menu movie's stage colour: the menu's and the lesson players' pages show it from
    // their start, until their movies draw.
    static constexpr QRgb menuBackground = 0x999999;

    // folder: the program's folder, trailing separator kept.
    explicit TMain_Form(const QString &folder, const QString &movie = menuMovie,
                        const FlashPlayer::Settings &settings = {}, QWidget *parent = nullptr);
    ~TMain_Form() override;

    FlashPlayer *player() const { return fls; }
    ApplicationEvents *applicationEvents() const { return ApplicationEvents1; }

    // The lesson window that asked for the minimising, for the restore; nullptr is none.
    void setMinimizedLesson(QWidget *lesson) override;
    QWidget *minimizedLesson() const override;

    void flsFSCommand(const QString &command, const QString &args);
    void ShowLesson(const ExternalInterfaceCall &request) override;
    // A lesson is on its way or up: the menu's commands do nothing.
    bool inLesson() const { return FDispatcher.inLesson(); }
    void ApplicationEvents1Restore();
    // Raises the program, back from the minimised state too, as a second start asks.
    void bringToFront();

    // The players that the lesson windows take, kept ready while the menu or a lesson plays.
    LessonPlayers *lessonPlayers() const { return FLessonPlayers; }

    // From the menu's first frame to the start of the lesson players should the menu's view
    // not paint before.
    static constexpr int firstPaintWaitMs = 500;

signals:
    // The last lesson of a chain ended and the menu is the student's again.
    void lessonsOver();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Until the menu's first paint the lesson players wait; then they start.
    enum class State { Starting, WaitingForPaint, Started };

    void prepareLessonsOncePainted();
    void menuPainted();
    void uncoverMenu();
    void lessonsEnded() override;
    // The lesson up or the last one, once it ended; nullptr once it is recycled.
    void recycleLesson();
    void gotoMenuFrame(const QString &target, int frame) override;
    void quitApplication() override;
    void minimizeApplication() override;

    FlashPlayer *fls = nullptr;
    ApplicationEvents *ApplicationEvents1 = nullptr;
    QPointer<QWidget> FMinimizedLesson;
    QPointer<TAC_1_Form> FLesson; // the lesson up now, or the last one until it is recycled
    LessonPlayers *FLessonPlayers = nullptr;
    State FState = State::Starting;
    Dispatcher FDispatcher{*this};
};

} // namespace player
