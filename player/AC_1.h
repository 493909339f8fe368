#pragma once

#include <QDialog>
#include <QPointer>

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
class TAC_1_Form : public QDialog
{
    Q_OBJECT
public:
    // fls runs the loader movie; the window takes it over (it may have been prepared in advance).
    TAC_1_Form(FlashPlayer *fls, LessonHost &host, QWidget *parent = nullptr);
    ~TAC_1_Form() override;

    FlashPlayer *player() const { return fls; }
    // Hands the player back to the caller, whose it is from then on; the window has none.
    FlashPlayer *takePlayer();
    void flsFSCommand(const QString &command, const QString &args);
    // A window that a command closed before its showing is not shown any more.
    int exec() override;
    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void adoptPlayer();

    QPointer<FlashPlayer> fls;
    LessonHost &m_host;
    bool m_closedByCommand = false;
};

} // namespace player
