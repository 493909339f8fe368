// SPDX-License-Identifier: Apache-2.0
#include "gui/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using gui::SingleInstance;

namespace {

// The name shared by the guards that have to meet on one socket path; oneGuardPerDisplay adds a
// guard with another name to show that the name tells paths apart.
const QString kProgram = QStringLiteral("VX590_Theory");

// A socket file bound and closed, as a killed copy leaves it: nobody listens there.
bool leaveDeadSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first because bind() below is given the size of the whole structure, so the bytes of
    // sun_path behind the name must be defined.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    // The copy also writes a terminating zero, which is why the check above wants the name
    // strictly shorter than sun_path: with Linux's 108 bytes, a name of 107 passes and one of 108
    // is refused.
    qstrcpy(address.sun_path, name.constData());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    // Closing a bound Unix socket leaves its file in the directory. That file is the leftover the
    // test needs, so its presence is part of the result.
    return bound && QFileInfo::exists(path);
}

// The lock file as QLockFile writes it, held by a process that has ended.
bool leaveDeadLock(const QString &path)
{
    // A real child process supplies the id, so the lock names a process that did exist and has
    // ended.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    // The id has to be read before waitForFinished(), because QProcess reports 0 once the program
    // is no longer running.
    const qint64 pid = ended.waitForStarted(10000) ? ended.processId() : 0;
    if (!pid || !ended.waitForFinished(10000))
        return false;
    QByteArray held;
    {
        // The inner scope matters: the content is read while the lock is held, then the destructor
        // releases the lock and removes its file, leaving the path free for the forged copy
        // written below.
        QLockFile lock(path);
        QFile file(path);
        if (!lock.tryLock(0) || !file.open(QIODevice::ReadOnly))
            return false;
        held = file.readAll();
    }
    QList<QByteArray> lines = held.split('\n');
    // QLockFile puts the process id on the first line. Replacing just that line keeps the rest as
    // a real holder on this machine would have written it: 4242 followed by the other lines
    // becomes, say, 4300 followed by the same lines.
    lines[0] = QByteArray::number(pid);
    const QByteArray dead = lines.join('\n');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(dead) == dead.size();
}

} // namespace

// The guard that keeps one player and one shell per user and display.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // initTestCase() runs before the other slots, so the guards built later see the temporary
        // directory and not the runtime directory of the user running the tests.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    // The second start reaches the first, which is asked to come to the front.
    void laterStartHandsOverToTheFirst()
    {
        SingleInstance first(kProgram);
        QString error;
        QVERIFY(first.claim(&error));
        QCOMPARE(error, QString());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        // -1 means the second start has not answered yet, 0 that its claim was turned down, 1 that
        // it got the claim. The wait below ends on either of the last two.
        std::atomic<int> second{-1};
        // The first answers from this thread's event loop while the second waits for it.
        std::thread start([&] { second = SingleInstance(kProgram).claim() ? 1 : 0; });
        const bool ended = QTest::qWaitFor([&] { return second >= 0; }, 20000);
        // Joined before the result is checked: a failing QVERIFY returns from the function, and
        // destroying a thread that is still joinable would terminate the whole test program.
        start.join();
        QVERIFY(ended);
        QCOMPARE(second.load(), 0);
        QCOMPARE(asked.count(), 1);
    }

    void leftoversOfAKilledCopy_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("lock");
        QTest::newRow("its socket") << true << false;
        QTest::newRow("its lock") << false << true;
        QTest::newRow("both") << true << true;
    }

    // What a killed copy left neither stops the next start nor makes it wait.
    void leftoversOfAKilledCopy()
    {
        QFETCH(bool, socket);
        QFETCH(bool, lock);
        // Built before the leftovers are laid out, because it is asked for the path they must
        // occupy; the claim itself comes after them.
        SingleInstance next(kProgram);
        QVERIFY(!next.serverPath().isEmpty());
        if (socket)
            QVERIFY(leaveDeadSocket(next.serverPath()));
        if (lock)
            QVERIFY(leaveDeadLock(next.serverPath() + QStringLiteral(".lock")));
        QString error;
        QVERIFY(next.claim(&error));
        QCOMPARE(error, QString());
        QVERIFY(!QFileInfo::exists(next.serverPath() + QStringLiteral(".lock")));
        QLocalSocket probe;
        probe.connectToServer(next.serverPath());
        // A dead socket also has a file, so existence would prove nothing here. A successful
        // connection shows that a listener has taken the place of the leftover.
        QVERIFY(probe.waitForConnected(5000));
    }

    void oneGuardPerDisplay_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("a display and its first screen") << ":5"
                                                        << ":5.0" << true;
        QTest::newRow("two displays") << ":5"
                                      << ":6" << false;
        QTest::newRow("a forwarded display") << "localhost:5"
                                             << ":5" << false;
    }

    void oneGuardPerDisplay()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Put back before the first check, since a failing check leaves the function at once and
        // the next row would start with this row's display.
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", a.toUtf8());
        const QString first = SingleInstance(kProgram).serverPath();
        qputenv("DISPLAY", b.toUtf8());
        const QString second = SingleInstance(kProgram).serverPath();
        // Built while DISPLAY still holds b, so it differs from second by the program name alone.
        const QString shell = SingleInstance(QStringLiteral("VX590")).serverPath();
        qputenv("DISPLAY", display);
        QVERIFY(!first.isEmpty());
        QCOMPARE(first == second, same);
        QVERIFY(shell != second);
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
