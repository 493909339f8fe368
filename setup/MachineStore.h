// SPDX-License-Identifier: Apache-2.0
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

    // Makes the key's folder when needed and tells whether the key's file can be written;
    // false means the key cannot be opened. The file itself is created by writeStrings.
    bool openKey();

    // All values in one replace of the file, which a first write creates whole with mode
    // 0640. On failure returns false and sets error to the file and the system's reason.
    bool writeStrings(const QString &keyPath, const common::IniFile::Values &values,
                      QString *error = nullptr);

private:
    QString m_path;
};

} // namespace setup
