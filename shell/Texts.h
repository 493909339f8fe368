// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

// The shell's own texts for the student, in one place.
namespace shell::texts {

// Before the driver's text when the application database does not open at the start.
inline QString databaseFailed()
{
    return QStringLiteral("不能连接系统数据库，请检查系统配置，");
}

// ---- Passwords, certificates and the browser profile ----

// The password dialog. %1: the site as "host:port", or the proxy's host.
inline QString authenticationTitle()
{
    return QStringLiteral("需要登录");
}
inline QString authenticationSite(const QString &site)
{
    return QStringLiteral("网站 %1 要求输入用户名和密码。").arg(site);
}
inline QString authenticationProxy(const QString &proxy)
{
    return QStringLiteral("代理服务器 %1 要求输入用户名和密码。").arg(proxy);
}
inline QString authenticationRealm(const QString &realm)
{
    return QStringLiteral("提示：%1").arg(realm);
}
inline QString authenticationRetry()
{
    return QStringLiteral("用户名或密码不正确，请重新输入。");
}
inline QString userName()
{
    return QStringLiteral("用户名：");
}
inline QString password()
{
    return QStringLiteral("密码：");
}
inline QString logIn()
{
    return QStringLiteral("登录");
}

// The certificate warning. %1: the site as "host:port".
inline QString certificateTitle()
{
    return QStringLiteral("安全警告");
}
inline QString certificateProblem(const QString &site)
{
    return QStringLiteral("网站 %1 的安全证书有问题：").arg(site);
}
inline QString certificateGoOnQuestion()
{
    return QStringLiteral("继续访问可能不安全。要继续吗？选择“继续访问”只在本次运行中有效。");
}
inline QString certificateCannotGoOn()
{
    return QStringLiteral("此问题不能忽略，无法打开该网站。");
}
inline QString goOn()
{
    return QStringLiteral("继续访问");
}
inline QString goBack()
{
    return QStringLiteral("不访问");
}
inline QString certificateNotTrusted()
{
    return QStringLiteral("证书不是由受信任的机构颁发的（可能是自签名证书）。");
}
inline QString certificateWrongName()
{
    return QStringLiteral("证书上的名称与网站地址不符。");
}
inline QString certificateExpired()
{
    return QStringLiteral("证书已过期或尚未生效。");
}
inline QString certificateRevoked()
{
    return QStringLiteral("证书已被吊销。");
}
inline QString certificateWeak()
{
    return QStringLiteral("证书使用的加密算法或密钥强度不够安全。");
}
inline QString certificateInvalid()
{
    return QStringLiteral("证书无效。");
}

// One line on standard error when the browser profile stays in memory. %1: its folder.
inline QString profileInUse(const QString &folder)
{
    return QStringLiteral(
               "浏览器资料 %1 正被另一个 VX590 使用；本次运行的 Cookie、缓存和缩放只保存在内存中。")
        .arg(folder);
}
inline QString profileNotWritable(const QString &folder)
{
    return QStringLiteral("浏览器资料 %1 无法写入；本次运行的 Cookie、缓存和缩放只保存在内存中。")
        .arg(folder);
}

// On standard error when the lab server's certificate file cannot be used. %1: the file.
inline QString trustedFileUnreadable(const QString &file, const QString &reason)
{
    return QStringLiteral("无法读取 %1：%2；不信任任何额外的证书。").arg(file, reason);
}
inline QString trustedFileEmpty(const QString &file)
{
    return QStringLiteral("%1 中没有可读的 PEM 证书；不信任任何额外的证书。").arg(file);
}

// ---- end of passwords, certificates and the browser profile ----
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
// The save dialog refuses a folder the download could not be written to. %1: the folder.
inline QString downloadFolderNotWritable(const QString &folder, const QString &reason)
{
    return QStringLiteral("无法保存到文件夹 %1：%2\n请选择其他文件夹。").arg(folder, reason);
}
// --- End of windows, downloads, printing, keys and page dialogs ---

// --- Forms posted again, pages that fail to load, renderers that die ---

inline QString repostQuestion()
{
    return QStringLiteral(
        "重新提交表单？\n\n此网页是提交表单后得到的。再次打开它会把表单重新发送给服务器，"
        "服务器可能会再处理一次（例如再提交一份同样的申请）。");
}
inline QString repostGoOn()
{
    return QStringLiteral("继续");
}
inline QString repostCancel()
{
    return QStringLiteral("取消");
}

// The shell's page in place of one that could not be shown. %1: the address asked for.
inline QString noAnswerTitle()
{
    return QStringLiteral("服务器没有响应");
}
inline QString noAnswerText(const QString &address, int seconds)
{
    return QStringLiteral("%1 在 %2 秒内没有响应。服务器可能很忙，或已停止工作。")
        .arg(address)
        .arg(seconds);
}
inline QString unreachableTitle()
{
    return QStringLiteral("无法连接到服务器");
}
// error: Chromium's code, as "ERR_CONNECTION_REFUSED".
inline QString unreachableText(const QString &address, const QString &error)
{
    return QStringLiteral("无法打开 %1。服务器可能已停止，或网络连接已断开。\n\n错误代码：%2")
        .arg(address, error);
}
inline QString retryIn(int seconds)
{
    return QStringLiteral("服务器恢复后此网页会自动打开：%1 秒后重试。").arg(seconds);
}
inline QString retrying()
{
    return QStringLiteral("正在重试…");
}
inline QString postNotRetried()
{
    return QStringLiteral("为避免重复提交表单，不会自动重试。");
}
inline QString retryNow()
{
    return QStringLiteral("立即重试");
}
inline QString retry()
{
    return QStringLiteral("重试");
}
inline QString resubmitTitle()
{
    return QStringLiteral("确认重新提交表单");
}
inline QString resubmitText(const QString &address)
{
    return QStringLiteral("%1 是提交表单后得到的网页，要再次显示它，需要把表单重新发送给服务器。")
        .arg(address);
}
inline QString resubmit()
{
    return QStringLiteral("重新提交");
}
inline QString crashedTitle()
{
    return QStringLiteral("网页已停止运行");
}
inline QString crashedText(const QString &address)
{
    return QStringLiteral("显示 %1 的进程在一分钟内意外终止了两次。").arg(address);
}
inline QString reload()
{
    return QStringLiteral("重新加载");
}
// One line on standard error. status: as "killed"; address: the page's.
inline QString rendererEnded(const QString &status, int exitCode, const QString &address)
{
    return QStringLiteral("网页渲染进程已终止：%1，退出码 %2，网页 %3")
        .arg(status)
        .arg(exitCode)
        .arg(address);
}

// --- End of forms posted again, pages that fail to load, renderers that die ---

} // namespace shell::texts
