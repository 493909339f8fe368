// SPDX-License-Identifier: Apache-2.0
#include "SetupSettings.h"

#include "MachineStore.h"
#include "Texts.h"

#include "common/IniFile.h"
#include "common/ServerSettings.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

namespace {
// Two saves at once, by two administrators or a script, take turns: otherwise config.ini
// could keep one dialog's values and the store the other's.
class SaveLock
{
public:
    explicit SaveLock(const QString &configFile)
        : m_fd(::open(QFile::encodeName(lockPath(configFile)).constData(),
                      O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644))
    {
        // It holds nothing; reading is enough for flock. Where it cannot be made, the folder
        // takes no copy of config.ini either, and the save fails with that reason.
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~SaveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SaveLock(const SaveLock &) = delete;
    SaveLock &operator=(const SaveLock &) = delete;

private:
    // Beside the file a link leads to, as the copies are: the installed config.ini is a
    // link from the programs' folder into /etc.
    static QString lockPath(const QString &configFile)
    {
        const QString target = QFileInfo(configFile).canonicalFilePath();
        return (target.isEmpty() ? configFile : target) + QStringLiteral(".lock");
    }

    int m_fd;
};
} // namespace

bool saveSetupEntries(const QString &configFile, const SetupEntries &entries, QString *error)
{
    const SaveLock lock(configFile);
    common::IniFile config(configFile);
    if (!common::writeSetupSettings(config, entries, error))
        return false;

    MachineStore store;
    if (!store.openKey())
        return true;
    QString storeError;
    if (store.writeStrings(QStringLiteral("SoftWare\\morvat\\Setup"),
                           {
                               {QStringLiteral("HostName"), entries.serverName},
                               {QStringLiteral("UserName"), entries.userName},
                               {QStringLiteral("Password"), entries.userPassword},
                           },
                           &storeError))
        return true;
    if (error)
        *error = texts::savedHalfway(storeError, configFile, store.filePath());
    return false;
}

} // namespace setup
