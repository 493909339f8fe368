#pragma once

#include <QString>

namespace player {

// What a dispatched command does outside the dispatch itself. The main window does
// it for real; tests put a recording fake behind it.
class CourseActions
{
public:
    virtual ~CourseActions() = default;
    // Opens a lesson window, hands it the request, and returns once it closed.
    virtual void ShowLesson(const QString &request) = 0;
    // Go-to-frame on the main window's player.
    virtual void gotoMenuFrame(const QString &target, int frame) = 0;
    virtual void quitApplication() = 0;
    virtual void minimizeApplication() = 0;
};

// The loader's request for the lesson file of code: a call of "mySetText" with the
// path BAK, two backslashes, NN.bak and, unless told otherwise, a trailing blank.
QString LessonRequest(int code, bool trailingBlank = true);

// The main window's interpretation of the courseware commands. The pending pair lives in
// the main window (a closing lesson window leaves its command there); the dispatcher
// consumes it.
class Dispatcher
{
public:
    Dispatcher(QString &pendingCommand, QString &pendingArgs, CourseActions &actions);

    // Direct dispatch: a command of the main window's own player.
    void flsFSCommand(const QString &command, const QString &args);
    // Deferred dispatch: a command that a closed lesson window left pending.
    void fsChange(const QString &command, const QString &args);

private:
    void dispatch(const QString &command, const QString &args, bool deferred);

    QString &FPendingCommand;
    QString &FPendingArgs;
    CourseActions &m_actions;
};

} // namespace player
