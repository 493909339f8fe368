#include "CourseCommand.h"

namespace player {

CourseCommand parseCourseCommand(const QString &command)
{
    static const struct
    {
        const char *name;
        CourseCommand command;
    } commands[] = {
        {"Group", CourseCommand::Group},   {"Class", CourseCommand::Class},
        {"Return", CourseCommand::Return}, {"Quit", CourseCommand::Quit},
        {"MINI", CourseCommand::Mini},
    };
    for (const auto &entry : commands) {
        if (command == QLatin1String(entry.name))
            return entry.command;
    }
    return CourseCommand::None;
}

} // namespace player
