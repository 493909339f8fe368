// SPDX-License-Identifier: Apache-2.0
#include "MachineStore.h"

#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace setup {

MachineStore::MachineStore(const QString &configFolder)
{
    const QString folder = configFolder.isEmpty() ? systemConfigFolder() : configFolder;
    m_path = QDir(folder).filePath(QStringLiteral("morvat/registry.ini"));
}

QString MachineStore::systemConfigFolder()
{
    // Relative entries are invalid in XDG_CONFIG_DIRS and are skipped.
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            return dir;
    }
    return QStringLiteral("/etc/xdg");
}

bool MachineStore::openKey()
{
    const QFileInfo info(m_path);
    // The copy that replaces the file is made beside it.
    if (!QDir().mkpath(info.absolutePath()) ||
        ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) != 0)
        return false;
    // The file itself is made only by the first write, whole: a kill never leaves it empty.
    if (!info.exists())
        return true;
    // The same rule as common::IniFile: no owner write bit means read-only, for root too.
    return info.isFile() && info.isWritable() && (info.permissions() & QFileDevice::WriteOwner);
}

bool MachineStore::writeStrings(const QString &keyPath, const common::IniFile::Values &values,
                                QString *error)
{
    // Not left to the umask: the group may read it, nobody else, as it holds a password.
    common::IniFile file(m_path, 0640);
    return file.writeStrings(keyPath, values, error);
}

} // namespace setup
