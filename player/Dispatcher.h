// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CourseCommand.h"
#include "ExternalInterfaceXml.h"

#include <QString>

namespace player {

// What a dispatched command does outside the dispatch itself. The main window does
// it for real; tests put a recording fake behind it.
class CourseActions
{
public:
    virtual ~CourseActions() = default;
    // Opens a lesson window, makes the request of its loader, and returns once it closed:
    // the command that closed it, the empty call when something else did.
    virtual CourseCall ShowLesson(const ExternalInterfaceCall &request) = 0;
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

// The main window's interpretation of the courseware commands.
class Dispatcher
{
public:
    explicit Dispatcher(CourseActions &actions);

    // A command of the main window's own player; then, one after the other, the commands that
    // ended the lessons it led to.
    void flsFSCommand(const QString &command, const QString &args);

private:
    CourseActions &m_actions;
};

} // namespace player
