#pragma once

#include <QString>

// The shell's own texts for the student, in one place.
namespace shell::texts {

// --- Windows, downloads, printing, keys and page dialogs ---

// The caption of a page's dialog names the site, as "127.0.0.1:8099 显示".
inline QString pageDialogTitle(const QString &site)
{
    return QStringLiteral("%1 显示").arg(site);
}
inline QString blockPageDialogs()
{
    return QStringLiteral("禁止此网页再显示对话框");
}

inline QString findPlaceholder()
{
    return QStringLiteral("在网页中查找");
}
// The active match, of count matches.
inline QString findMatch(int active, int count)
{
    return QStringLiteral("第 %1 项，共 %2 项").arg(active).arg(count);
}
inline QString findNoMatch()
{
    return QStringLiteral("无匹配结果");
}
inline QString findPrevious()
{
    return QStringLiteral("上一个");
}
inline QString findNext()
{
    return QStringLiteral("下一个");
}
inline QString close()
{
    return QStringLiteral("关闭");
}

inline QString printFailed()
{
    return QStringLiteral("打印失败，请检查打印机后重试。");
}

inline QString saveDownloadTitle()
{
    return QStringLiteral("保存文件");
}
inline QString downloadCancel()
{
    return QStringLiteral("取消");
}
inline QString downloadOpenFile()
{
    return QStringLiteral("打开文件");
}
inline QString downloadOpenFolder()
{
    return QStringLiteral("打开所在文件夹");
}
// Sizes such as "1.5 MB"; total empty when the server did not give it.
inline QString downloadProgress(const QString &received, const QString &total)
{
    return total.isEmpty() ? QStringLiteral("正在下载：%1").arg(received)
                           : QStringLiteral("正在下载：%1 / %2").arg(received, total);
}
inline QString downloadDone(const QString &size)
{
    return QStringLiteral("已完成：%1").arg(size);
}
inline QString downloadCancelled()
{
    return QStringLiteral("已取消");
}
// reason: the browser's own words, as "Network error".
inline QString downloadFailed(const QString &reason)
{
    return QStringLiteral("下载失败：%1").arg(reason);
}
// --- End of windows, downloads, printing, keys and page dialogs ---

} // namespace shell::texts
