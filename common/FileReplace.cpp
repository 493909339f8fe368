// SPDX-License-Identifier: Apache-2.0
#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

const QByteArray kTemporaryInfix(".saving-");
constexpr int kTemporaryRandomLength = 6; // mkostemp's XXXXXX

QString reason(const QString &path, const QString &why)
{
    return QStringLiteral("%1: %2").arg(path, why);
}

QString systemReason(const QString &path, int error)
{
    return reason(path, QString::fromLocal8Bit(std::strerror(error)));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Opens without blocking on a FIFO and without becoming a terminal's controller.
int openForReading(const QByteArray &native, int extraFlags = 0)
{
    return ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
}

struct Existing
{
    bool present = false;
    struct stat info = {};
    QByteArray bytes;
};

bool readExisting(const QString &path, qint64 maxSize, Existing *existing, QString *error)
{
    const Descriptor fd(openForReading(QFile::encodeName(path)));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return true;
        setError(error, systemReason(path, errno));
        return false;
    }
    existing->present = true;
    if (::fstat(fd.get(), &existing->info) != 0) {
        setError(error, systemReason(path, errno));
        return false;
    }
    if (!S_ISREG(existing->info.st_mode)) {
        setError(error, reason(path, QStringLiteral("not a regular file")));
        return false;
    }
    if (existing->info.st_size > maxSize) {
        setError(error, reason(path, QStringLiteral("larger than %1 MiB").arg(maxSize >> 20)));
        return false;
    }
    QByteArray &bytes = existing->bytes;
    bytes.resize(qsizetype(existing->info.st_size));
    qsizetype filled = 0;
    // The size may change while we read; never take more than maxSize.
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxSize) {
                setError(error,
                         reason(path, QStringLiteral("larger than %1 MiB").arg(maxSize >> 20)));
                return false;
            }
            bytes.resize(qMin<qsizetype>(bytes.size() + 4096, maxSize + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(error, systemReason(path, errno));
            return false;
        }
        if (n == 0)
            break;
        filled += n;
    }
    bytes.truncate(filled);
    return true;
}

// The file a chain of symbolic links ends at, which need not exist yet.
bool followLinks(const QString &path, QString *target, QString *error)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray native = QFile::encodeName(current);
        struct stat info;
        if (::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = current;
            return true;
        }
        QByteArray link(4096, '\0');
        const ssize_t n = ::readlink(native.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n == link.size()) {
            setError(error, systemReason(path, n < 0 ? errno : ENAMETOOLONG));
            return false;
        }
        link.truncate(n);
        current =
            QDir::cleanPath(QFileInfo(current).absoluteDir().filePath(QFile::decodeName(link)));
    }
    setError(error, systemReason(path, ELOOP));
    return false;
}

// A copy whose saver still runs holds a lock on it; one that nobody locks was left behind.
void removeStaleCopies(const QString &folder, const QString &name)
{
    const QByteArray prefix = QFile::encodeName(name) + kTemporaryInfix;
    const QByteArray nativeFolder = QFile::encodeName(folder);
    DIR *dir = ::opendir(nativeFolder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (!entryName.startsWith(prefix) ||
            entryName.size() != prefix.size() + kTemporaryRandomLength)
            continue;
        const QByteArray native = nativeFolder + '/' + entryName;
        const Descriptor fd(openForReading(native, O_NOFOLLOW));
        if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(native.constData());
    }
    ::closedir(dir);
}

mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 022;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}

// The temporary copy: created with mode 0600 by mkostemp, locked while it is ours, and
// unlinked unless it was renamed into place.
class TemporaryCopy
{
public:
    explicit TemporaryCopy(const QString &target)
        : m_name(QFile::encodeName(target) + kTemporaryInfix +
                 QByteArray(kTemporaryRandomLength, 'X'))
    {
        m_fd = ::mkostemp(m_name.data(), O_CLOEXEC);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~TemporaryCopy()
    {
        if (m_fd >= 0 && !m_renamed)
            ::unlink(m_name.constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;

    int fd() const { return m_fd; }
    bool renameTo(const QString &target)
    {
        m_renamed = ::rename(m_name.constData(), QFile::encodeName(target).constData()) == 0;
        return m_renamed;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    bool m_renamed = false;
};

// Held while stale copies are removed and a copy is made and locked: between mkostemp and
// its flock a fresh copy is unlocked, and another saver would take it for a stale one.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd.get() >= 0)
            ::flock(m_fd.get(), LOCK_EX);
    }

private:
    Descriptor m_fd;
};

void syncFolder(const QString &folder)
{
    const Descriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// A file on a read-only file system says so; one whose mode forbids writing is refused as
// read-only, for root too, as Windows refuses a read-only file; anything else the system
// refuses is given with its own reason.
bool mayReplace(const QString &path, const QString &target, const struct stat &info, QString *error)
{
    const bool writable = ::access(QFile::encodeName(target).constData(), W_OK) == 0;
    const int why = errno;
    if (!writable && why == EROFS) {
        setError(error, systemReason(path, EROFS));
        return false;
    }
    if (!(info.st_mode & S_IWUSR)) {
        setError(error, reason(path, QStringLiteral("the file is read-only")));
        return false;
    }
    if (!writable) {
        setError(error, systemReason(path, why));
        return false;
    }
    return true;
}

} // namespace

bool readRegularFile(const QString &path, qint64 maxSize, QByteArray *bytes, QString *error)
{
    Existing existing;
    if (!readExisting(path, maxSize, &existing, error))
        return false;
    *bytes = existing.bytes;
    return true;
}

bool replaceFile(const QString &path, qint64 maxSize,
                 const std::function<QByteArray(const QByteArray &)> &change, QByteArray *written,
                 std::optional<unsigned> newFileMode, QString *error)
{
    QString target;
    if (!followLinks(path, &target, error))
        return false;
    Existing existing;
    if (!readExisting(target, maxSize, &existing, error))
        return false;
    if (existing.present && !mayReplace(path, target, existing.info, error))
        return false;
    const QByteArray bytes = change(existing.bytes);
    if (bytes.size() > maxSize) {
        setError(error,
                 reason(path, QStringLiteral("would grow beyond %1 MiB").arg(maxSize >> 20)));
        return false;
    }

    const QFileInfo info(target);
    std::unique_ptr<TemporaryCopy> made;
    {
        const FolderLock folderLock(info.absolutePath());
        removeStaleCopies(info.absolutePath(), info.fileName());
        made = std::make_unique<TemporaryCopy>(target);
    }
    TemporaryCopy &copy = *made;
    if (copy.fd() < 0) {
        setError(error, systemReason(path, errno));
        return false;
    }
    if (!writeAll(copy.fd(), bytes) || ::fsync(copy.fd()) != 0) {
        setError(error, systemReason(path, errno));
        return false;
    }
    if (existing.present) {
        // Root keeps both. Another saver keeps at least the group when it belongs to it, or
        // else saves as its own, as an editor's save would.
        if (::fchown(copy.fd(), existing.info.st_uid, existing.info.st_gid) != 0 &&
            ::fchown(copy.fd(), uid_t(-1), existing.info.st_gid) != 0) {
        }
        // After fchown, which may clear the set-id bits.
        ::fchmod(copy.fd(), existing.info.st_mode & 07777);
    } else {
        ::fchmod(copy.fd(), newFileMode ? mode_t(*newFileMode) : 0666 & ~processUmask());
    }
    if (!copy.renameTo(target)) {
        setError(error, systemReason(path, errno));
        return false;
    }
    syncFolder(info.absolutePath());
    if (written)
        *written = bytes;
    return true;
}

} // namespace common
