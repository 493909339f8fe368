// SPDX-License-Identifier: Apache-2.0
#include "Messages.h"

#include "ConnectionResult.h"

#include <QStringList>

#include <utility>

namespace common::messages {

// Builds the texts about the configuration file, the server name and the database login, mostly in
// Chinese, from fixed patterns and the caller's values. The functions display nothing and keep no
// changing state; they return strings. A failed login takes the longest path: connectionFailure
// puts the server in front of the words that reason picks for the kind of failure, then appends
// the driver's text. valueHints and sentence make separate pieces that a caller can join to the
// result.
QString messageBoxCaption()
{
    return QStringLiteral("提示");
}

// Joined with + rather than arg(), so a path that contains "%1" appears exactly as it is.
QString configMissing(const QString &path)
{
    return QStringLiteral("配置文件[") + path + QStringLiteral("]不存在!");
}

QString secondStartNotStopped(const QString &why)
{
    return QStringLiteral("无法阻止本程序在同一显示上再次启动：") + why;
}

QString noRuntimeFolder()
{
    return QStringLiteral("没有只属于本用户的运行时文件夹");
}

QString configUnreadable(const QString &reason)
{
    return QStringLiteral("配置文件读取失败：") + reason;
}

QString masterFailed()
{
    return QStringLiteral("不能连接系统数据库,请检查系统配置!");
}

QString badPort(const QString &server)
{
    return QStringLiteral("ServerName“%1”的端口必须是 1 到 65535 之间的数字").arg(server);
}

// Both places are filled by one arg() call. With two chained calls, a "%2" inside the first text
// would be taken for the second place.
QString unpassableValue(const QString &key, const QString &what)
{
    return QStringLiteral("The value of %1 contains %2, which the database driver "
                          "cannot be given.")
        .arg(key, what);
}

QString hostNotFound(const QString &host)
{
    return QStringLiteral("找不到数据库服务器“%1”").arg(host);
}

QString noBrowser(const QString &host, const QString &instance)
{
    return QStringLiteral("数据库服务器“%1”上没有运行 SQL Server Browser（UDP 1434），"
                          "无法找到实例“%2”的端口")
        .arg(host, instance);
}

QString unknownInstance(const QString &host, const QString &instance)
{
    return QStringLiteral("数据库服务器“%1”上的 SQL Server Browser 说没有实例“%2”")
        .arg(host, instance);
}

QString instanceWithoutTcp(const QString &host, const QString &instance)
{
    return QStringLiteral("数据库服务器“%1”上的实例“%2”没有启用 TCP/IP").arg(host, instance);
}

QString browserNoAnswer(const QString &host, const QString &instance, int seconds)
{
    return QStringLiteral("数据库服务器“%1”上的 SQL Server Browser（UDP 1434）在 %2 秒内"
                          "没有给出实例“%3”的端口")
        .arg(host)
        .arg(seconds)
        .arg(instance);
}

namespace {
// The words for one kind of failure, without the server's name, which connectionFailure adds.
// catalog matters only for DatabaseMissing, and loginTimeoutSeconds only for the two cases that
// ran out of time.
QString reason(const ConnectionResult &result, const QString &catalog)
{
    switch (result.failure) {
    case ConnectionFailure::LoginRefused:
        return QStringLiteral("登录被拒绝（18456），请检查用户名和密码");
    case ConnectionFailure::DatabaseMissing:
        return QStringLiteral("没有数据库“%1”（4060）").arg(catalog);
    case ConnectionFailure::NoAnswer:
        return QStringLiteral("%1 秒内没有应答").arg(result.loginTimeoutSeconds);
    case ConnectionFailure::LoginUnfinished:
        return QStringLiteral("服务器有应答，但登录在 %1 秒内没有完成")
            .arg(result.loginTimeoutSeconds);
    case ConnectionFailure::AnswerTooLarge:
        return QStringLiteral("服务器的应答超过了 TDS 允许的大小，没有读下去");
    case ConnectionFailure::AnswerCutShort:
        return QStringLiteral("服务器的应答不完整，连接在中途被关闭");
    case ConnectionFailure::ConnectionRefused:
        return QStringLiteral("连接被拒绝，这个端口上没有 SQL Server 在监听");
    case ConnectionFailure::TlsFailed:
        return QStringLiteral("TLS 握手失败");
    case ConnectionFailure::NotEncrypted:
        return QStringLiteral("服务器不提供加密；config.ini 中有 Encrypt=yes，"
                              "所以没有把密码明文发出去");
    case ConnectionFailure::HostNotFound:
        return QStringLiteral("找不到这台服务器");
    case ConnectionFailure::Other:
        return QStringLiteral("登录没有完成");
    // These kinds have no words here and give an empty string. They are listed instead of covered
    // by a default, so that a compiler that checks switches can point out a new enumerator.
    case ConnectionFailure::None:
    case ConnectionFailure::Setting:
    case ConnectionFailure::UnknownInstance:
        break;
    }
    return QString();
}
} // namespace

QString connectionFailure(const ConnectionResult &result, const QString &catalog)
{
    QString text;
    // Three shapes of endpoint: empty gives the reason alone, a leading comma means a port without
    // a name, and anything else is shown in full. With "db1,1433", NoAnswer and 5 seconds the text
    // is "数据库服务器 db1,1433：5 秒内没有应答".
    if (result.endpoint.isEmpty())
        text = reason(result, catalog);
    else if (result.endpoint.startsWith(QLatin1Char(',')))
        // No name at all, as when config.ini is missing: say so rather than show " ,1433".
        text = QStringLiteral("没有数据库服务器名（ServerName 为空）：") + reason(result, catalog);
    else
        text = QStringLiteral("数据库服务器 %1：%2").arg(result.endpoint, reason(result, catalog));
    if (!result.providerText.isEmpty())
        text += QStringLiteral("。驱动程序的原话：") + result.providerText;
    return text;
}

// Checks each value on its own, and one value can earn several hints: a password of " a ;b " is
// named for its first blank, its last blank and the " ;" inside. The result is empty when nothing
// stands out, so a caller can test for that.
QString valueHints(const ConnectionTarget &target)
{
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("服务器名"), target.server},
        {QStringLiteral("用户名"), target.user},
        {QStringLiteral("密码"), target.password},
        {QStringLiteral("数据库名"), target.catalog},
    };
    QStringList hints;
    for (const auto &[name, value] : values) {
        // front() and back() may not be called on an empty string, hence the test before each.
        if (!value.isEmpty() && value.front().isSpace())
            hints << name + QStringLiteral("开头有空格");
        if (!value.isEmpty() && value.back().isSpace())
            hints << name + QStringLiteral("末尾有空格");
        if (value.contains(QLatin1String(" ;")))
            hints << name + QStringLiteral("中有“ ;”，config.ini 中分号后面的文字也是值的一部分");
    }
    return hints.isEmpty() ? QString()
                           : QStringLiteral("注意：") + hints.join(QStringLiteral("；"));
}

QString sentence(const QString &text)
{
    // Only the last character counts: "失败！" is returned as it is, while "TDS 7.4" becomes "TDS
    // 7.4。". Empty text stays empty rather than turning into a lone full stop.
    static const QString ends = QStringLiteral("。！？.!?");
    if (text.isEmpty() || ends.contains(text.back()))
        return text;
    return text + QStringLiteral("。");
}

// An empty tlsVersion is what marks a login as unencrypted here, so it has to be filled in
// whenever TLS was used.
QString loginSummary(const ConnectionResult &result)
{
    if (result.tlsVersion.isEmpty())
        return QStringLiteral("TDS %1, login not encrypted: the server offers no encryption")
            .arg(result.tdsVersion);
    return QStringLiteral("TDS %1, %2").arg(result.tdsVersion, result.tlsVersion);
}

} // namespace common::messages
