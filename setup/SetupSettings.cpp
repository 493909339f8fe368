#include "SetupSettings.h"

#include "MachineStore.h"

#include "common/IniFile.h"
#include "common/ServerSettings.h"

namespace setup {

QString trimEntry(const QString &text)
{
    auto removable = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && removable(text.at(begin)))
        ++begin;
    while (end > begin && removable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QUrl webServerAddress(const QString &host, const QString &port)
{
    // Built from parts, so the entry can only ever be a host.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    bool isNumber = false;
    const int number = port.toInt(&isNumber);
    if (!url.isValid() || url.host().isEmpty() || !isNumber || number < 1 || number > 65535)
        return QUrl();
    url.setPort(number);
    return url;
}

bool saveSetupEntries(const QString &configFile, const SetupEntries &entries, QString *error)
{
    common::IniFile config(configFile);
    if (!common::writeSetupSettings(config, entries.serverName, entries.userName,
                                    entries.userPassword, entries.lpDataBase, entries.insuranceIP,
                                    error))
        return false;

    MachineStore store;
    if (!store.openKey())
        return true;
    const QString key = QStringLiteral("SoftWare\\morvat\\Setup");
    const std::pair<QString, const QString &> values[] = {
        {QStringLiteral("HostName"), entries.serverName},
        {QStringLiteral("UserName"), entries.userName},
        {QStringLiteral("Password"), entries.userPassword},
    };
    for (const auto &[name, value] : values) {
        if (!store.writeString(key, name, value, error))
            return false;
    }
    return true;
}

} // namespace setup
