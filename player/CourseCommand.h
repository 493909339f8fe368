// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace player {

// The courseware's commands, as the movies send them with fscommand: "Group", "Class",
// "Return", "Quit" and "MINI", exact and case-sensitive.
enum class CourseCommand { None, Group, Class, Return, Quit, Mini };

// One fscommand of the courseware, parsed where it arrives and handed on as it is.
struct CourseCall
{
    CourseCommand command = CourseCommand::None;
    QString args;
    // Group and Class: the code of the lesson that args names; 0 when it names none, as for
    // every other command.
    int lesson = 0;

    bool isNone() const { return command == CourseCommand::None; }
    friend bool operator==(const CourseCall &a, const CourseCall &b)
    {
        return a.command == b.command && a.args == b.args && a.lesson == b.lesson;
    }
    friend bool operator!=(const CourseCall &a, const CourseCall &b) { return !(a == b); }
};

// The call of an fscommand; Group's "Group1" ... "Group4" and Class's "Class1_1" ... of the
// course table, exact, name a lesson. Any other command is the empty call.
CourseCall parseCourseCall(const QString &command, const QString &args);

} // namespace player
