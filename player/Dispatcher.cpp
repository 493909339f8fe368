// SPDX-License-Identifier: Apache-2.0
// The way of a lesson's command, from the page to what it does:
//  1. FlashBridge::fsCommand: the page calls it over the web channel; it queues the command,
//     so that the page's call returns first, to
//  2. FlashPlayer::onBridgeFsCommand, whose fsCommand signal goes to the movie's window,
//  3. TAC_1_Form::flsFSCommand, which parses it; MINI it does at once, through LessonHost. Any
//     other command ends the lesson, and its lessonEnded signal, queued, reaches
//  4. Dispatcher::lessonEnded, which does it as it does the menu's: through CourseActions,
//     which TMain_Form is: ShowLesson, gotoMenuFrame, quit, minimise.
// The menu's command goes from TMain_Form::flsFSCommand to Dispatcher::flsFSCommand, which
// drops it while a lesson is on its way or up. Nothing waits in a loop of its own: each lesson
// ends in an event of its own, so the stack stays as deep however long the chain.

#include "Dispatcher.h"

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

Dispatcher::Dispatcher(CourseActions &actions, QObject *parent)
    : QObject(parent), m_actions(actions)
{
}

void Dispatcher::flsFSCommand(const QString &command, const QString &args)
{
    // While a lesson is on its way or up the menu's commands do nothing: a second click on
    // the menu would otherwise open a second lesson over the first.
    if (m_inLesson)
        return;
    run(parseCourseCall(command, args), false);
}

void Dispatcher::lessonEnded(const CourseCall &call)
{
    if (!m_inLesson)
        return;
    run(call, true);
    if (m_inLesson)
        return;
    m_actions.lessonsEnded();
}

void Dispatcher::run(const CourseCall &call, bool fromLesson)
{
    m_inLesson = false;
    switch (call.command) {
    case CourseCommand::Group:
        if (call.lesson) {
            m_inLesson = true;
            const bool blank = !(fromLesson && call.args == QLatin1String("Group1"));
            m_actions.ShowLesson(LessonCall(call.lesson, blank));
        }
        break;
    case CourseCommand::Class:
        if (call.lesson) {
            m_inLesson = true;
            m_actions.ShowLesson(LessonCall(call.lesson));
        }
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

} // namespace player
