#pragma once

#include "FlashPlayer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace player {

class ApplicationEvents;

// The player's main window: a borderless full-screen surface filled by the menu movie.
class TMain_Form : public QWidget
{
    Q_OBJECT
public:
    static const QString menuMovie;

    // folder: the program's folder, trailing separator kept.
    explicit TMain_Form(const QString &folder, const QString &movie = menuMovie,
                        const FlashPlayer::Settings &settings = {}, QWidget *parent = nullptr);
    ~TMain_Form() override;

    FlashPlayer *fls = nullptr;
    ApplicationEvents *ApplicationEvents1 = nullptr;

    // Left here by a lesson window that closed because of a command; empty when nothing is
    // pending. The lesson window that asked for the minimising, for the restore.
    QString FPendingCommand;
    QString FPendingArgs;
    QPointer<QWidget> FMinimizedLesson;

    void flsFSCommand(const QString &command, const QString &args);
    void ApplicationEvents1Restore();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void minimizeApplication();
};

} // namespace player
