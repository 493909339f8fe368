// SPDX-License-Identifier: Apache-2.0
#include "SingleInstance.h"

#include "common/Messages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gui {

namespace {

// How long a start waits for another one that is taking the place at the same moment, and
// for the running copy to answer.
constexpr int kLockWaitMs = 10000;
constexpr int kAnswerWaitMs = 5000;

// The display the program shows on, as the platform names it; empty without one. ":0" and
// ":0.0" are one display.
QString displayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        QString display = qEnvironmentVariable("DISPLAY");
        const int screen = display.lastIndexOf(QLatin1Char('.'));
        if (screen > display.lastIndexOf(QLatin1Char(':')))
            display.truncate(screen);
        return display.isEmpty() ? QString() : QStringLiteral("x11") + display;
    }
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QString display =
            qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
        return QStringLiteral("wayland:") + display;
    }
    return {};
}

// The user's runtime folder. Where the session names none (a kiosk started by the system, a
// test's display) the folder Qt falls back to, without Qt's warning at every start; a folder
// there that is not the user's own, or open to others, is not used.
QString runtimeFolder()
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const passwd *user = ::getpwuid(::getuid());
    if (!user)
        return {};
    const QByteArray folder =
        QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray(user->pw_name);
    ::mkdir(folder.constData(), 0700);
    struct stat status = {};
    if (::lstat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(folder);
}

} // namespace

SingleInstance::SingleInstance(const QString &program, QObject *parent) : QObject(parent)
{
    const QString display = displayName();
    if (display.isEmpty())
        return;
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) {
        m_error = common::messages::secondStartNotStopped(common::messages::noRuntimeFolder());
        return;
    }
    // The display's name can hold anything; the socket's name holds a digest of it.
    const QByteArray digest =
        QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    m_path = QDir(folder).filePath(QStringLiteral("veradane-%1-%2-%3")
                                       .arg(program)
                                       .arg(::getuid())
                                       .arg(QString::fromLatin1(digest)));
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(QString *error)
{
    if (m_path.isEmpty()) {
        if (error)
            *error = m_error;
        return true;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Stale only when the process that holds it is gone, however long it has held it.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kLockWaitMs)) {
        if (error)
            *error = common::messages::secondStartNotStopped(
                QDir::toNativeSeparators(lock.fileName()) +
                (lock.error() == QLockFile::LockFailedError ? QStringLiteral("：被占用")
                                                            : QStringLiteral("：无法写入")));
        return true;
    }
    QLocalSocket running;
    running.connectToServer(m_path);
    if (running.waitForConnected(kAnswerWaitMs)) {
        running.write("raise\n");
        running.waitForBytesWritten(kAnswerWaitMs);
        // Once it answers, its window is on its way to the front.
        running.waitForReadyRead(kAnswerWaitMs);
        return false;
    }
    // Nobody listens: what is there was left by a copy that ended without closing it.
    QLocalServer::removeServer(m_path);
    if (!m_server.listen(m_path)) {
        if (error)
            *error = common::messages::secondStartNotStopped(
                QDir::toNativeSeparators(m_path) + QStringLiteral("：") + m_server.errorString());
        return true;
    }
    return true;
}

void SingleInstance::answer()
{
    while (QLocalSocket *start = m_server.nextPendingConnection()) {
        connect(start, &QLocalSocket::disconnected, start, &QObject::deleteLater);
        emit activationRequested();
        start->write("ok\n");
        start->disconnectFromServer();
    }
}

} // namespace gui
