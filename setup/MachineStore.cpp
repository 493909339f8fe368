#include "MachineStore.h"

#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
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
    if (!QDir().mkpath(info.absolutePath()) || !QFileInfo(info.absolutePath()).isWritable())
        return false;
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd >= 0) {
        // Not left to the umask: the group may read it, nobody else.
        const bool ok = ::fchmod(fd, 0640) == 0;
        ::close(fd);
        return ok;
    }
    if (errno != EEXIST)
        return false;
    // The same rule as common::IniFile: no owner write bit means read-only, for root too.
    const QFileInfo existing(m_path);
    return existing.isFile() && existing.isWritable() &&
           (existing.permissions() & QFileDevice::WriteOwner);
}

bool MachineStore::writeStrings(const QString &keyPath, const common::IniFile::Values &values,
                                QString *error)
{
    common::IniFile file(m_path);
    return file.writeStrings(keyPath, values, error);
}

} // namespace setup
