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

bool saveSetupEntries(const QString &configFile, const SetupEntries &entries, QString *error)
{
    common::IniFile config(configFile);
    if (!common::writeSetupSettings(config, entries, error))
        return false;

    MachineStore store;
    if (!store.openKey())
        return true;
    return store.writeStrings(QStringLiteral("SoftWare\\morvat\\Setup"),
                              {
                                  {QStringLiteral("HostName"), entries.serverName},
                                  {QStringLiteral("UserName"), entries.userName},
                                  {QStringLiteral("Password"), entries.userPassword},
                              },
                              error);
}

} // namespace setup
