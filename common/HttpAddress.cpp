// SPDX-License-Identifier: Apache-2.0
#include "HttpAddress.h"

#include <algorithm>

namespace common {

QUrl httpAddress(const QString &host, const QString &port, const QString &path)
{
    const bool digitsOnly = !port.isEmpty() && std::all_of(port.begin(), port.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    const int number = digitsOnly ? port.toInt() : 0;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || number < 1 || number > 65535)
        return QUrl();
    url.setPort(number);
    url.setPath(path);
    return url;
}

} // namespace common
