// SPDX-License-Identifier: Apache-2.0
#include "CourseCommand.h"

#include "course/LessonTable.h"

namespace player {

namespace {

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
    // The comparison is exact, so "mini" matches no entry and gives None.
    for (const auto &entry : commands) {
        if (command == QLatin1String(entry.name))
            return entry.command;
    }
    return CourseCommand::None;
}

} // namespace

CourseCall parseCourseCall(const QString &command, const QString &args)
{
    CourseCall call{parseCourseCommand(command), args, 0};
    // An unknown command loses its args too, so it compares equal to a default CourseCall.
    if (call.isNone())
        return {};
    // Group or Class with args that name no lesson keeps its command with lesson 0; isNone() stays
    // false, and callers must check lesson themselves.
    if (call.command == CourseCommand::Group)
        call.lesson = lessons::groupLessonCode(args);
    else if (call.command == CourseCommand::Class)
        call.lesson = lessons::classLessonCode(args);
    return call;
}

} // namespace player
