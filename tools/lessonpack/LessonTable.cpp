/*
 * Maps the names of lesson groups and classes to numeric lesson codes, and a code to the path of
 * its lesson file. Two constant tables hold the data: the lookups scan them through one shared
 * template, and the list functions hand out copies. A name that is not in the table gives code 0,
 * which no entry uses.
 */
#include "LessonTable.h"

#include <iterator>

namespace lessons {

namespace {

const LessonEntry kGroups[] = {
    {"Group1", 11},
    {"Group2", 21},
    {"Group3", 31},
    {"Group4", 41},
};

const LessonEntry kClasses[] = {
    {"Class1_1", 11}, {"Class1_2", 12}, {"Class1_3", 13}, {"Class1_4", 14}, {"Class2_1", 21},
    {"Class2_2", 22}, {"Class2_3", 23}, {"Class2_4", 24}, {"Class3_1", 31}, {"Class3_2", 32},
    {"Class3_3", 33}, {"Class4_1", 41}, {"Class4_2", 42}, {"Class4_3", 43}, {"Class4_4", 44},
    {"Class4_5", 45}, {"Class4_6", 46},
};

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
    return find(kGroups, argument);
}

int classLessonCode(const QString &argument)
{
    return find(kClasses, argument);
}

// The class table alone is enough: the group codes 11, 21, 31 and 41 are in it too, so each code
// is listed once.
QList<int> lessonCodes()
{
    QList<int> codes;
    for (const LessonEntry &entry : kClasses)
        codes.append(entry.code);
    return codes;
}

QList<LessonEntry> groupEntries()
{
    return toList(kGroups);
}

QList<LessonEntry> classEntries()
{
    return toList(kClasses);
}

QString lessonFilePath(int code)
{
    // Two decimal digits, zero-padded: 11 gives BAK/11.bak and 7 would give BAK/07.bak.
    return QStringLiteral("BAK/%1.bak").arg(code, 2, 10, QLatin1Char('0'));
}

} // namespace lessons
