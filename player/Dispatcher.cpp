// SPDX-License-Identifier: Apache-2.0
// The way of a movie's fscommand, from the page to what it does:
//  1. FlashBridge::fsCommand: the page calls it over the web channel; it queues the command,
//     so that the page's call returns before anything opens a lesson's loop, to
//  2. FlashPlayer::onBridgeFsCommand, whose fsCommand signal goes to the movie's window.
// The menu's command:
//  3. TMain_Form::flsFSCommand drops it while a lesson is on its way or up, else hands it to
//  4. Dispatcher::flsFSCommand, which parses it (parseCourseCall) and does it through
//     CourseActions, which TMain_Form is: ShowLesson, gotoMenuFrame, quit, minimise.
// A lesson's command:
//  3. TAC_1_Form::flsFSCommand parses it; MINI it does at once, through LessonHost. Any other
//     command it keeps and ends the lesson, which quits the loop of
//  4. TAC_1_Form::exec: it returns the call to TMain_Form::ShowLesson, which returns it to
//  5. the loop in Dispatcher::flsFSCommand, which does it as it does the menu's.
// The call is a value handed back up the stack; no window keeps it for another to read.

#include "Dispatcher.h"

#include <utility>

namespace player {

namespace {

// The menu has one frame on its root timeline, so a "Return" that ended a lesson
// asks for frame 0 as well; frame 1 does not exist there.
constexpr int kMenuStartFrame = 0;

} // namespace

ExternalInterfaceCall LessonCall(int code, bool trailingBlank)
{
    const QString path = QStringLiteral("BAK\\\\%1.bak").arg(code, 2, 10, QLatin1Char('0')) +
                         (trailingBlank ? QStringLiteral(" ") : QString());
    return {QStringLiteral("mySetText"), QJsonArray{path}};
}

QString LessonRequest(int code, bool trailingBlank)
{
    return externalInterfaceRequest(LessonCall(code, trailingBlank));
}

Dispatcher::Dispatcher(CourseActions &actions) : m_actions(actions) {}

void Dispatcher::flsFSCommand(const QString &command, const QString &args)
{
    CourseCall call = parseCourseCall(command, args);
    // A lesson's command is acted on once its window has left its loop, here: the next lesson
    // is not opened from inside the one before, however long the chain.
    for (bool deferred = false; !call.isNone(); deferred = true) {
        const CourseCall now = std::exchange(call, CourseCall());
        switch (now.command) {
        case CourseCommand::Group:
            if (now.lesson) {
                const bool blank = !(deferred && now.args == QLatin1String("Group1"));
                call = m_actions.ShowLesson(LessonCall(now.lesson, blank));
            }
            break;
        case CourseCommand::Class:
            if (now.lesson)
                call = m_actions.ShowLesson(LessonCall(now.lesson));
            break;
        case CourseCommand::Return:
            m_actions.gotoMenuFrame(QStringLiteral("_root"), kMenuStartFrame);
            break;
        case CourseCommand::Quit:
            m_actions.quitApplication();
            break;
        case CourseCommand::Mini:
            m_actions.minimizeApplication();
            break;
        case CourseCommand::None:
            break;
        }
    }
}

} // namespace player
