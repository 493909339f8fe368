// SPDX-License-Identifier: Apache-2.0
#include "LessonTable.h"

#include <iterator>

namespace lessons {

namespace {

template <std::size_t N> int find(const LessonEntry (&table)[N], const QString &argument)
{
    for (const LessonEntry &entry : table) {
        if (argument == QLatin1String(entry.argument))
            return entry.code;
    }
    return 0;
}

template <std::size_t N> QList<LessonEntry> toList(const LessonEntry (&table)[N])
{
    return QList<LessonEntry>(std::begin(table), std::end(table));
}

} // namespace

int groupLessonCode(const QString &argument)
{
    return find(course::kGroupArguments, argument);
}

int classLessonCode(const QString &argument)
{
    return find(course::kClassArguments, argument);
}

QList<int> lessonCodes()
{
    return QList<int>(std::begin(course::kLessonCodes), std::end(course::kLessonCodes));
}

QList<LessonEntry> groupEntries()
{
    return toList(course::kGroupArguments);
}

QList<LessonEntry> classEntries()
{
    return toList(course::kClassArguments);
}

QString lessonFilePath(int code)
{
    return QStringLiteral("BAK/%1.bak").arg(code, 2, 10, QLatin1Char('0'));
}

} // namespace lessons
