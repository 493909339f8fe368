// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "common/Messages.h"

#include <QString>

// Brennock's own texts for the administrator. The labels and buttons of the dialog are in
// MainForm.ui; a config.ini that cannot be read is common::messages::configUnreadable, as in
// the player and the shell.
namespace setup::texts {

inline QString enterServerName()
{
    return QStringLiteral("请输入数据库服务器名");
}

// "." is no name the field is empty of: the refusal says what it means and what to write.
inline QString dotIsNoServerName()
{
    return enterServerName() +
           QStringLiteral(
               "\n“.”是本机默认实例的简写，这里要填服务器的名称或地址，例如 127.0.0.1。");
}

inline QString enterUserName()
{
    return QStringLiteral("请输入数据库用户名");
}

inline QString enterInsuranceIP()
{
    return QStringLiteral("请输入服务器IP");
}

// %1: the entry's label.
inline QString entryHoldsLineBreak(const QString &label)
{
    return QStringLiteral("%1中不能有换行符或空字符").arg(label);
}

// %1: the entry's label; %2: the longest an entry may be.
inline QString entryTooLong(const QString &label, int maxLength)
{
    return QStringLiteral("%1不能超过%2个字符").arg(label).arg(maxLength);
}

// The caption and text of the box when config.ini or the store refused the save.
inline QString writeFailedTitle()
{
    return QStringLiteral("Brennock");
}

// error: the file and the system's reason.
inline QString writeFailed(const QString &error)
{
    return QStringLiteral("写入失败：%1").arg(error);
}

// When config.ini took the new values and the store did not. reason: the store's file and
// the system's reason.
inline QString savedHalfway(const QString &reason, const QString &configFile,
                            const QString &storeFile)
{
    return common::messages::sentence(reason) +
           QStringLiteral("新的设置已写入%1，但%2仍是原来的设置。再保存一次会把两个文件都写好。")
               .arg(configFile, storeFile);
}

// why: the server and port, the reason and the driver's text.
inline QString testFailed(const QString &why)
{
    return QStringLiteral("不能连接商务数据库,") + common::messages::sentence(why) +
           QStringLiteral("请检查系统配置。");
}

inline QString testSucceeded()
{
    return QStringLiteral("连接成功!");
}

// 测试保险连接 when no program could be started to open the page.
inline QString cannotOpenWebPage(const QString &address)
{
    return QStringLiteral("没有能打开网页的程序。请在浏览器中打开 %1").arg(address);
}

// The caption of the legend window.
inline QString legendTitle()
{
    return QStringLiteral("图例");
}

} // namespace setup::texts
