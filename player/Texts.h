#pragma once

#include <QString>

// The player's own texts for the student.
namespace player::texts {

// %1: the lesson file, as "BAK/11.bak".
inline QString lessonCannotPlay(const QString &file)
{
    return QStringLiteral("课件无法播放：%1").arg(file);
}

// On standard error when the player's window was destroyed from outside and the player ends.
inline QString windowDestroyed()
{
    return QStringLiteral("播放器的窗口被强行关闭，播放器退出");
}

} // namespace player::texts
