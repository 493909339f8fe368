#include "StartAddress.h"

#include <algorithm>

namespace shell {

QUrl startAddress(const QString &insuranceIP, const QString &comID)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(insuranceIP, QUrl::StrictMode);
    bool isNumber = false;
    const int port = comID.toInt(&isNumber);
    const bool digitsOnly =
        !comID.isEmpty() && std::all_of(comID.begin(), comID.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    if (!isNumber || !digitsOnly || port > 65535 || url.host().isEmpty()) {
        QUrl unbuildable;
        unbuildable.setScheme(QString::fromLatin1(kUnbuildableScheme));
        unbuildable.setPath(QStringLiteral("http://") + insuranceIP + QLatin1Char(':') + comID +
                            QStringLiteral("/VX590/"));
        return unbuildable;
    }
    url.setPort(port);
    url.setPath(QStringLiteral("/VX590/"));
    return url;
}

} // namespace shell
