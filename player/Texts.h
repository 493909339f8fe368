// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

// The player's own texts for the student.
namespace player::texts {

// Before the driver's text when the lesson database does not open at the start.
inline QString databaseFailed()
{
    return QStringLiteral("不能连接账套数据库，请检查系统配置，");
}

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

// On standard error when the player's window was destroyed from outside and the player ends.
inline QString windowDestroyed()
{
    return QStringLiteral("播放器的窗口被强行关闭，播放器退出");
}

} // namespace player::texts
