// SPDX-License-Identifier: Apache-2.0
#include "DriverOpen.h"

#include <QHash>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace common {

namespace {

// Once the sockets are shut down, FreeTDS returns within milliseconds; this only bounds a
// driver that would not.
constexpr auto kGraceAfterShutdown = std::chrono::seconds(2);
constexpr auto kShutdownRepeat = std::chrono::milliseconds(50);

struct Attempt
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool opened = false;
};

// The process's open sockets by descriptor and inode; an inode tells a socket apart from a
// later one that reuses its descriptor.
QHash<int, ino_t> openSockets()
{
    QHash<int, ino_t> sockets;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return sockets;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat info;
        if (end != entry->d_name && *end == '\0' && fd != own && ::fstat(int(fd), &info) == 0 &&
            S_ISSOCK(info.st_mode))
            sockets.insert(int(fd), info.st_ino);
    }
    ::closedir(dir);
    return sockets;
}

quint16 peerPort(int fd)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return 0;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
    return 0;
}

// Shut down, never closed: the descriptors stay FreeTDS's, which closes them itself.
void shutDownNewSockets(const QHash<int, ino_t> &before, quint16 port)
{
    const QHash<int, ino_t> now = openSockets();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (before.value(it.key()) == it.value() || peerPort(it.key()) != port)
            continue;
        struct stat info;
        if (fstat(it.key(), &info) == 0 && info.st_ino == it.value())
            shutdown(it.key(), SHUT_RDWR);
    }
}

} // namespace

DriverOpen openDriverWithin(QSqlDatabase db, quint16 port, const QDeadlineTimer &deadline)
{
    const QHash<int, ino_t> before = openSockets();
    auto attempt = std::make_shared<Attempt>();
    std::thread worker([attempt, db]() mutable {
        const bool opened = db.open();
        std::lock_guard<std::mutex> lock(attempt->mutex);
        attempt->opened = opened;
        attempt->done = true;
        attempt->ended.notify_all();
    });
    std::unique_lock<std::mutex> lock(attempt->mutex);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline.remainingTime());
    if (attempt->ended.wait_until(lock, until, [&] { return attempt->done; })) {
        lock.unlock();
        worker.join();
        return attempt->opened ? DriverOpen::Opened : DriverOpen::Failed;
    }
    // Again while the driver winds down: a deadline reached before the driver had connected
    // finds its socket only later.
    const auto graceEnd = std::chrono::steady_clock::now() + kGraceAfterShutdown;
    while (!attempt->done && std::chrono::steady_clock::now() < graceEnd) {
        lock.unlock();
        shutDownNewSockets(before, port);
        lock.lock();
        attempt->ended.wait_for(lock, kShutdownRepeat, [&] { return attempt->done; });
    }
    if (attempt->done) {
        lock.unlock();
        worker.join();
        // A login that went in at the last moment is not kept: the caller is told it failed.
        db.close();
        return DriverOpen::TimedOut;
    }
    // The driver holds on past its own sockets; it keeps its copy of db and the attempt, and
    // frees them itself when it returns.
    lock.unlock();
    worker.detach();
    return DriverOpen::TimedOut;
}

} // namespace common
