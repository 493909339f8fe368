// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CourseCommand.h"
#include "player/flash/ExternalInterfaceXml.h"

#include <QObject>
#include <QString>

namespace player {

// What a dispatched command does outside the dispatch itself. The main window does
// it for real; tests put a recording fake behind it.
class CourseActions
{
public:
    virtual ~CourseActions() = default;
    // Opens a lesson window over the one before, if any, and makes the request of its
    // loader. The lesson's end comes back through Dispatcher::lessonEnded.
    virtual void ShowLesson(const ExternalInterfaceCall &request) = 0;
    // No lesson follows the one that ended: the menu is the student's again.
    virtual void lessonsEnded() = 0;
    // Go-to-frame on the main window's player.
    virtual void gotoMenuFrame(const QString &target, int frame) = 0;
    virtual void quitApplication() = 0;
    virtual void minimizeApplication() = 0;
};

// The loader's request for the lesson file of code: a call of "mySetText" with the
// path BAK, two backslashes, NN.bak and, unless told otherwise, a trailing blank.
ExternalInterfaceCall LessonCall(int code, bool trailingBlank = true);
// The same request as ExternalInterface XML, as a Flash host would send it.
QString LessonRequest(int code, bool trailingBlank = true);

// The main window's interpretation of the courseware commands. It never waits: a command
// that opens a lesson returns once the lesson is asked for, and the command that ended it
// comes back as a call of lessonEnded, from the event loop.
class Dispatcher : public QObject
{
    Q_OBJECT
public:
    explicit Dispatcher(CourseActions &actions, QObject *parent = nullptr);

    // A command of the main window's own player.
    void flsFSCommand(const QString &command, const QString &args);
    // The command that ended the lesson ShowLesson opened last; the empty call when the
    // system's close or a failure ended it.
    void lessonEnded(const player::CourseCall &call);
    // A lesson is on its way or up: from ShowLesson to the end of the last lesson it led to.
    bool inLesson() const { return m_inLesson; }

private:
    void run(const CourseCall &call, bool fromLesson);

    CourseActions &m_actions;
    bool m_inLesson = false;
};

} // namespace player
