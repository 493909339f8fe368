// SPDX-License-Identifier: Apache-2.0
#include "StartAddress.h"

#include "common/HttpAddress.h"

namespace shell {

QUrl startAddress(const QString &insuranceIP, const QString &comID)
{
    const QString path = QStringLiteral("/VX590/");
    QUrl url = common::httpAddress(insuranceIP, comID, path);
    // httpAddress reports failure with an empty URL. The joined text then becomes the path, so it
    // is not parsed for a host or port.
    if (url.isEmpty()) {
        url.setScheme(QString::fromLatin1(kUnbuildableScheme));
        url.setPath(QStringLiteral("http://") + insuranceIP + QLatin1Char(':') + comID + path);
    }
    return url;
}

} // namespace shell
