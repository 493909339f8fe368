#pragma once

#include <QString>

namespace player {

// The courseware's commands, as the movies send them with fscommand.
enum class CourseCommand { None, Group, Class, Return, Quit, Mini };

// "Group", "Class", "Return", "Quit" and "MINI", exact and case-sensitive; any other
// text is CourseCommand::None.
CourseCommand parseCourseCommand(const QString &command);

} // namespace player
