// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ServerSettings.h"

#include <QString>

namespace common {

struct ConnectionResult;
struct ConnectionTarget;

// What the player and the shell tell their users about the database check, in one place,
// and what common tells the users of every program.
namespace messages {

// The caption of every message box: "提示".
QString messageBoxCaption();

QString configMissing(const QString &path);
QString configUnreadable(const QString &reason);

// The box of a failed master login, in every case: "不能连接系统数据库,请检查系统配置!".
QString masterFailed();

QString badPort(const QString &server);
// key: the driver's keyword, never the value, which may be the password; what: the part of
// the value that cannot be passed, quoted.
QString unpassableValue(const QString &key, const QString &what);
QString hostNotFound(const QString &host);
QString noBrowser(const QString &host, const QString &instance);
QString unknownInstance(const QString &host, const QString &instance);
QString instanceWithoutTcp(const QString &host, const QString &instance);
QString browserNoAnswer(const QString &host, const QString &instance, int seconds);

// Why a connection failed, said once: the server and port, the reason in our words and the
// driver's own text. catalog: the database that was asked for.
QString connectionFailure(const ConnectionResult &result, const QString &catalog);

// What in the values a failed login used is the usual cause, else empty: blanks at either
// end (which are part of a value), or " ;", after which config.ini has no comment. Each
// value is named, never shown.
QString valueHints(const ConnectionTarget &target);

// text as a whole sentence, so that another may follow: "。" is added unless it ends in
// one already, Chinese or not.
QString sentence(const QString &text);

// How a login went in, for the success line of --check: "TDS 7.4, TLS 1.2", or that it went
// in clear because the server offers no encryption.
QString loginSummary(const ConnectionResult &result);

// On standard error when a program cannot keep a second copy of itself from starting on the
// same display; why: what stood in the way.
QString secondStartNotStopped(const QString &why);
QString noRuntimeFolder();

} // namespace messages

} // namespace common
