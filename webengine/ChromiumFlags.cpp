// SPDX-License-Identifier: Apache-2.0
#include "ChromiumFlags.h"

#include <QtGlobal>

namespace webengine {

QByteArray withChromiumFlag(const QByteArray &flags, const QByteArray &flag)
{
    const qsizetype equals = flag.indexOf('=');
    // The "=" stays in the name, so "--lang=zh-CN" is looked up as "--lang=", and a flag without a
    // value as it stands.
    const QByteArray name = equals < 0 ? flag : flag.left(equals + 1);
    if (flags.contains(name))
        return flags;
    // With flags empty, the join starts with a blank, which trimmed() takes off.
    return (flags + ' ' + flag).trimmed();
}

void addChromiumFlag(const QByteArray &flag)
{
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray added = withChromiumFlag(flags, flag);
    if (added != flags)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", added);
}

} // namespace webengine
