// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "course/CourseTable.h"

#include <QList>
#include <QString>

namespace lessons {

// The course, as the top-level CMakeLists.txt lists it: four groups with 4, 4, 3 and 6
// lessons. A lesson code is two decimal digits, the group and the lesson's number within
// the group.
using LessonEntry = course::LessonEntry;

// The code for "Group1" ... "Group4", or 0 for any other text (exact, case-sensitive).
int groupLessonCode(const QString &argument);
// The code for "Class1_1" ... "Class4_6" of the table, or 0 for any other text.
int classLessonCode(const QString &argument);

// The seventeen lesson codes, in course order.
QList<int> lessonCodes();

// The group and class arguments, in course order, each with its code.
QList<LessonEntry> groupEntries();
QList<LessonEntry> classEntries();

// "BAK/NN.bak": the lesson file of a code, relative to the program's folder.
QString lessonFilePath(int code);

} // namespace lessons
