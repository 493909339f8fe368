#pragma once

#include <QDialog>
#include <QPointer>

class QEventLoop;

namespace player {

class FlashPlayer;

// What a lesson window reaches of the main window.
class LessonHost
{
public:
    virtual ~LessonHost() = default;
    // The main window's FPendingCommand and FPendingArgs.
    virtual void setPendingCommand(const QString &command, const QString &args) = 0;
    // The main window's FMinimizedLesson; nullptr is none.
    virtual void setMinimizedLesson(QWidget *lesson) = 0;
    virtual QWidget *minimizedLesson() const = 0;
    virtual void minimizeApplication() = 0;
};

// The lesson window: a borderless full-screen window whose player runs the loader movie.
// Shown modally by the dispatch; closed by the lesson's commands or by the system's close.
// A window is kept for later lessons: between them it waits mapped off the screen, so that
// taking it moves no view between windows and shows none anew.
class TAC_1_Form : public QDialog
{
    Q_OBJECT
public:
    // The fscommand with which the loader says that it put the lesson movie on its stage.
    static const QString lessonShownCommand;

    // fls runs the loader movie; the window takes it over as its only child.
    TAC_1_Form(FlashPlayer *fls, LessonHost &host, QWidget *parent = nullptr);
    ~TAC_1_Form() override;

    FlashPlayer *player() const { return fls; }
    void flsFSCommand(const QString &command, const QString &args);

    // Off the screen, mapped, so that its player runs; it takes no commands until begin().
    void waitOffScreen();
    // Taken for a lesson: from now its player's commands are the lesson's.
    void begin();
    // Covers the screen and runs until the lesson ends, by a command or the system's close;
    // a lesson that a command ended before this is not shown any more.
    int exec() override;
    // On the screen as a lesson: from exec() until the lesson ends.
    bool isUp() const { return FUp; }

signals:
    // The loader put the lesson movie on its stage: from now it takes every press.
    void lessonShown();
    // On the screen, above every other window.
    void presented();
    // The lesson ended and the window left the screen.
    void lessonEnded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void endLesson();

    QPointer<FlashPlayer> fls;
    LessonHost &FHost;
    QEventLoop *FLoop = nullptr;
    bool FUp = false;
    bool FEnded = false;
    bool FEngaged = true;
};

} // namespace player
