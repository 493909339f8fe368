#pragma once

#include "common/IniFile.h"

#include <QString>

namespace setup {

// The machine-wide store that stands in for HKEY_LOCAL_MACHINE: an INI file in the first
// folder of XDG_CONFIG_DIRS (default /etc/xdg), one section per key path.
class MachineStore
{
public:
    // configFolder empty: follow XDG_CONFIG_DIRS.
    explicit MachineStore(const QString &configFolder = QString());

    static QString systemConfigFolder();
    QString filePath() const { return m_path; }

    // Creates the key's file when needed (mode 0640: it holds a password) and tells
    // whether it can be written; false means the key cannot be opened.
    bool openKey();

    // All values in one replace of the file. On failure returns false and sets error to
    // the file and the system's reason.
    bool writeStrings(const QString &keyPath, const common::IniFile::Values &values,
                      QString *error);

private:
    QString m_path;
};

} // namespace setup
