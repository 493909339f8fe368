#pragma once

#include <QString>

namespace setup {

// Leading and trailing blanks and control characters removed.
QString trimEntry(const QString &text);

struct SetupEntries
{
    QString serverName;
    QString userName;
    QString userPassword;
    QString lpDataBase;
    QString insuranceIP;
};

// Writes the five keys of config.ini in order, then the copy in the machine-wide store,
// which is skipped when the store cannot be opened. A write the system refuses stops
// there (earlier writes stay) and returns false with the file and the reason in error.
bool saveSetupEntries(const QString &configFile, const SetupEntries &entries, QString *error);

} // namespace setup
