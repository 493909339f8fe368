#pragma once

#include <QString>

// The player's own texts for the student.
namespace player::texts {

// %1: the lesson file, as "BAK/11.bak".
inline QString lessonCannotPlay(const QString &file)
{
    return QStringLiteral("课件无法播放：%1").arg(file);
}

// A lesson that stopped while it played, its file not at fault. %1: as above.
inline QString lessonStopped(const QString &file)
{
    return QStringLiteral("课件已停止运行：%1").arg(file);
}

} // namespace player::texts
