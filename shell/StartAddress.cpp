#include "StartAddress.h"

namespace shell {

QUrl startAddress(const QString &insuranceIP, const QString &comID)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(insuranceIP, QUrl::StrictMode);
    bool isNumber = false;
    const int port = comID.toInt(&isNumber);
    const bool digitsOnly = !comID.isEmpty() && std::all_of(comID.begin(), comID.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!isNumber || !digitsOnly || port > 65535 || url.host().isEmpty())
        return QUrl();
    url.setPort(port);
    url.setPath(QStringLiteral("/VX590/"));
    return url;
}

} // namespace shell
