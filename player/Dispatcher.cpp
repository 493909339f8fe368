#include "Dispatcher.h"

#include "CourseCommand.h"
#include "LessonTable.h"

namespace player {

namespace {

// The menu has one frame on its root timeline, so a "Return" that a lesson left pending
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

Dispatcher::Dispatcher(QString &pendingCommand, QString &pendingArgs, CourseActions &actions)
    : FPendingCommand(pendingCommand), FPendingArgs(pendingArgs), m_actions(actions)
{
}

void Dispatcher::flsFSCommand(const QString &command, const QString &args)
{
    FPendingCommand.clear();
    FPendingArgs.clear();
    dispatch(command, args, false);
    while (!FPendingCommand.isEmpty()) {
        const QString pendingCommand = FPendingCommand;
        const QString pendingArgs = FPendingArgs;
        FPendingCommand.clear();
        FPendingArgs.clear();
        fsChange(pendingCommand, pendingArgs);
    }
}

void Dispatcher::fsChange(const QString &command, const QString &args)
{
    dispatch(command, args, true);
}

void Dispatcher::dispatch(const QString &command, const QString &args, bool deferred)
{
    switch (parseCourseCommand(command)) {
    case CourseCommand::Group:
        if (const int code = lessons::groupLessonCode(args)) {
            const bool blank = !(deferred && args == QLatin1String("Group1"));
            m_actions.ShowLesson(LessonCall(code, blank));
        }
        break;
    case CourseCommand::Class:
        if (const int code = lessons::classLessonCode(args))
            m_actions.ShowLesson(LessonCall(code));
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
