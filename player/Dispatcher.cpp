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
