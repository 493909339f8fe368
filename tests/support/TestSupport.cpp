// SPDX-License-Identifier: Apache-2.0
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

TempFolder::TempFolder() : TempFolder(QString()) {}

// An empty name asks for a fresh temporary folder, which QTemporaryDir removes again with this
// object. An existing folder is used in place and left there, since m_dir stays null; a name that
// is no folder leaves m_path empty.
TempFolder::TempFolder(const QString &existing)
{
    if (existing.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (m_dir->isValid())
            m_path = m_dir->path();
    } else if (QFileInfo(existing).isDir()) {
        m_path = QDir(existing).absolutePath();
    }
}

QString TempFolder::folder() const
{
    return m_path + QLatin1Char('/');
}

QString TempFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

// Replaces the whole file, in GB18030 unless utf8 is set. Failure to open it ends the test
// program, so callers need no check.
void TempFolder::writeConfig(const QString &text, bool utf8) const
{
    QFile file(filePath(QStringLiteral("config.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    QStringEncoder gb("GB18030");
    file.write(utf8 ? text.toUtf8() : QByteArray(gb.encode(text)));
}

// A missing or unreadable file gives the same empty result as an empty one.
QByteArray TempFolder::readFile(const QString &name) const
{
    QFile file(filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are held in memory from here on. If the file cannot be read, m_valid stays false and
// nothing is ever written back over the path.
RestoredFile::RestoredFile(const QString &path) : m_path(path)
{
    QFile file(path);
    m_valid = file.open(QIODevice::ReadOnly);
    if (m_valid)
        m_bytes = file.readAll();
}

// A restore that the test already made is not repeated, but one that failed is tried once more
// here.
RestoredFile::~RestoredFile()
{
    if (m_valid && !m_restored && !restore())
        qWarning("cannot restore %s", qPrintable(m_path));
}

bool RestoredFile::restore()
{
    if (!m_valid)
        return false;
    // The test may have removed the file or left it read-only.
    QFile::remove(m_path);
    QFile file(m_path);
    // A short write counts as a failure, so m_restored stays false and the destructor tries again.
    m_restored = file.open(QIODevice::WriteOnly) && file.write(m_bytes) == m_bytes.size();
    return m_restored;
}

// Listening on a free port and then letting the socket close on return gives a port number where a
// connection is refused at once, rather than one that has to time out.
QString refusedServerName()
{
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return QString();
    return QStringLiteral("127.0.0.1,%1").arg(closed.serverPort());
}

// The three values are filled in by one arg() call, so a password that contains "%3" is kept as it
// is.
QString serverConfig(const QString &serverName, const QString &password, const QString &database)
{
    return QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=sa\r\nUserPassword=%2\r\n"
                          "DataBase=%3\r\n")
        .arg(serverName, password, database);
}

// The extra keys follow directly on serverConfig's text and so fall in its [Server] section.
QString shellConfig(const QString &serverName, const QString &password, quint16 webPort)
{
    return serverConfig(serverName, password, QStringLiteral("CarInsuranceAdjustment")) +
           QStringLiteral("InsuranceIP=127.0.0.1\r\nComID=%1\r\n").arg(webPort);
}

bool makeRefusedFile(const QString &path, const QString &kind)
{
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    // The link names itself, so opening it fails with ELOOP, the error whose text
    // addRefusedFileRows expects.
    if (kind == QLatin1String("loop"))
        return QFile::link(QFileInfo(path).fileName(), path);
    // "large" ends here, as does any kind not named above. The file opens with readable settings
    // and is then stretched to 17 MiB, past the 16 MiB in the expected reason, so its size is what
    // sets it apart.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("[Server]\nUserName=sa\n") > 0 &&
           file.resize(17 * 1024 * 1024);
}

// Meant for a test's data function: it adds the columns itself, then one row per kind, named after
// it. Kinds other than "large" and "loop" get the "not a regular file" reason.
void addRefusedFileRows(const QStringList &kinds)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const QString &kind : kinds) {
        QString reason = QStringLiteral("not a regular file");
        if (kind == QLatin1String("large"))
            reason = QStringLiteral("larger than 16 MiB");
        else if (kind == QLatin1String("loop"))
            reason = QString::fromLocal8Bit(std::strerror(ELOOP));
        QTest::newRow(qPrintable(kind)) << kind << reason;
    }
}

// The first call moves the test into a mount namespace of its own, and later calls reuse it. This
// needs the right to mount. On failure why, which must not be null, receives the step and the
// system's error text.
bool mountTmpfs(const QString &folder, const QByteArray &options, QString *why)
{
    static bool ownNamespace = false;
    auto failed = [why](const char *what) {
        *why = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                            QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (!ownNamespace) {
        if (::unshare(CLONE_NEWNS) != 0)
            return failed("unshare(CLONE_NEWNS)");
        // Nothing mounted here reaches the machine's own mounts.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed("mount --make-rprivate /");
        // Set only after both steps succeeded, so a call after a failure goes through them again.
        ownNamespace = true;
    }
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0)
        return failed("mount -t tmpfs");
    return true;
}

// The tmpfs is mounted writable, filled, and then remounted read-only, since config.ini could not
// be written afterwards. A null content leaves the folder empty, while an empty but non-null one
// makes an empty config.ini.
bool mountReadOnly(const QString &folder, const QByteArray &content, QString *why)
{
    if (!mountTmpfs(folder, "size=64k", why))
        return false;
    const QByteArray native = QFile::encodeName(folder);
    if (!content.isNull()) {
        // The block closes the file before the remount, which the kernel refuses while a file is
        // open for writing.
        QFile file(folder + QStringLiteral("/config.ini"));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            *why = file.errorString();
            return false;
        }
    }
    // A remount sets the flags anew, so nosuid and nodev are repeated to keep them.
    if (::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                nullptr) != 0) {
        *why =
            QStringLiteral("mount -o remount,ro: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

namespace {

QString unpackedTree()
{
    return qEnvironmentVariable("VERADANE_INSTALLED_TREE");
}

} // namespace

// With the environment variable set, the base class already points at that tree: nothing is
// copied, and m_copied tells whether the player there can be run. Otherwise the staged tree is
// copied into the temporary folder, and the first file that fails to copy ends the work before
// m_copied becomes true.
InstalledTree::InstalledTree() : TempFolder(unpackedTree())
{
    if (!unpackedTree().isEmpty()) {
        m_copied = QFileInfo(program(QStringLiteral("VX590_Theory"))).isExecutable();
        return;
    }
    const QString stage = QStringLiteral(VERADANE_STAGE_DIR);
    if (!isValid() || !QFileInfo(stage).isDir())
        return;
    QDirIterator it(stage, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir from(stage);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = filePath(from.relativeFilePath(source));
        if (info.isDir()) {
            // QFile::copy does not create folders, so they are made here, empty ones included.
            QDir().mkpath(target);
        } else if (!QFile::copy(source, target)) {
            return;
        } else {
            QFile::setPermissions(target, info.permissions());
        }
    }
    m_copied = true;
}

StandIn::StandIn() : StandIn(Options{}) {}

StandIn::StandIn(const Options &options)
{
    start(options);
}

// The process gets three seconds to end by itself before it is killed; the last wait lets QProcess
// collect it before it is destroyed.
StandIn::~StandIn()
{
    if (m_process) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process->waitForFinished(1000);
    }
}

// Returns once the process has announced its port, so a test can connect straight away. If it does
// not start, or announces nothing within ten seconds, m_port is left as it was.
void StandIn::start(const Options &options)
{
    QStringList args{QStringLiteral("--port"),     QString::number(options.port),
                     QStringLiteral("--mode"),     options.mode,
                     QStringLiteral("--lifetime"), QString::number(options.lifetimeSeconds),
                     QStringLiteral("--log"),      m_dir.filePath(QStringLiteral("standin.log"))};
    for (const QString &login : options.logins)
        args << QStringLiteral("--login") << login;
    for (const QString &db : options.databases)
        args << QStringLiteral("--database") << db;
    if (options.browserPort > 0) {
        args << QStringLiteral("--browser-port") << QString::number(options.browserPort)
             << QStringLiteral("--instance") << options.instance;
    }
    // Appended last, after the options built here; this is where argument lists like those of
    // serverKinds fit.
    args += options.arguments;
    m_process = std::make_unique<QProcess>();
    // Standard error goes through to the test's own output, while standard output is kept for the
    // announcement read below.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(VERADANE_TDS_STANDIN), args);
    if (!m_process->waitForStarted(5000))
        return;
    QByteArray out;
    QDeadlineTimer deadline(10000);
    // The line may arrive in pieces, so output is gathered until a newline is in it.
    while (!deadline.hasExpired() && !out.contains('\n')) {
        m_process->waitForReadyRead(100);
        out += m_process->readAllStandardOutput();
    }
    // "listening 40123" sets m_port to 40123; a first line of any other form is ignored.
    const QList<QByteArray> words = out.left(out.indexOf('\n')).split(' ');
    if (words.size() == 2 && words.at(0) == "listening")
        m_port = words.at(1).toInt();
}

QString StandIn::serverName() const
{
    return QStringLiteral("127.0.0.1,%1").arg(m_port);
}

// Reads the file afresh at each call, so the result holds what has been logged up to now; no file
// yet means no lines.
QStringList StandIn::logLines() const
{
    QFile file(m_dir.filePath(QStringLiteral("standin.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<ServerKind> serverKinds()
{
    // The two spellings differ by a blank and are not interchangeable: the third value of a row
    // uses the first form, the last value the second.
    const QString tls10 = QStringLiteral("TLS1.0"), tls12 = QStringLiteral("TLS1.2");
    const QString ourTls10 = QStringLiteral("TLS 1.0"), ourTls12 = QStringLiteral("TLS 1.2");
    auto args = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    return {
        {"2000", args("--tds 7.1 --encrypt not-sup"), QStringLiteral("no"), "7.1", ""},
        {"2005", args("--tds 7.2 --encrypt off --tls-max 1.0 --weak-certificate"), tls10, "7.2",
         ourTls10},
        {"2008 R2", args("--tds 7.3 --encrypt off --tls-max 1.0 --weak-certificate"), tls10, "7.3",
         ourTls10},
        {"2012 and later", args("--tds 7.4 --encrypt off"), tls12, "7.4", ourTls12},
        {"forced encryption", args("--tds 7.4 --encrypt req"), tls12, "7.4", ourTls12},
    };
}

// Gives the exit code, or -1 if the program did not start, ran out of time or crashed. Exit codes
// on Linux run from 0 to 255, so -1 cannot be mistaken for one. Output holds both channels, also
// after a timeout, but is not touched when the start fails.
int runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
               QByteArray *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return -1;
    const bool finished = process.waitForFinished(timeoutMs);
    if (output)
        *output = process.readAll();
    if (!finished) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Reads each process's parent from /proc first, then climbs from every process towards the root
// and keeps those whose climb meets this one. The climb begins at the parent, so the calling
// process itself is not in the list.
QList<qint64> descendantProcesses()
{
    QHash<qint64, qint64> parents;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Skips entries that are not processes, and processes that ended after the listing was
        // made.
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...; the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        // Counting from the last parenthesis, "812 (a) b) S 640 1" leaves "S 640 1", whose second
        // field, 640, is the parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields.at(1).toLongLong());
    }
    QList<qint64> below;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        qint64 pid = it.value();
        // A parent missing from the table reads as 0, which ends the climb just as process 1 does.
        while (pid > 1 && pid != getpid())
            pid = parents.value(pid, 0);
        if (pid == getpid())
            below.append(it.key());
    }
    return below;
}

// The kernel gives the figure in kB, so "VmHWM: 20480 kB" becomes 20971520 bytes; -1 means it
// could not be read.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// The peak starts at the idle figure and can only rise. Samples come from a timer, so they need a
// running event loop, and a peak shorter than the 100 ms between them may be missed.
TreeMemoryPeak::TreeMemoryPeak() : m_idleMiB(treeMemoryMiB()), m_peakMiB(m_idleMiB)
{
    QObject::connect(&m_sampling, &QTimer::timeout,
                     [this] { m_peakMiB = std::max(m_peakMiB, treeMemoryMiB()); });
    m_sampling.start(100);
}

// Sums proportional set sizes, in which a shared page is split among its users: 300 kB shared by
// three processes counts 100 in each, not 900 in total. A process whose figures cannot be read
// adds nothing. The result is rounded down, so 2047 KiB gives 1.
qint64 treeMemoryMiB()
{
    QList<qint64> tree = descendantProcesses();
    tree.append(getpid());
    // Multiline mode lets ^ match at the start of each line, as the Pss line is not the first; the
    // colon keeps out longer names such as Pss_Anon.
    static const QRegularExpression pss(QStringLiteral("^Pss:\\s+(\\d+) kB"),
                                        QRegularExpression::MultilineOption);
    qint64 kib = 0;
    for (const qint64 pid : std::as_const(tree)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (rollup.open(QIODevice::ReadOnly))
            kib += pss.match(QString::fromLatin1(rollup.readAll())).captured(1).toLongLong();
    }
    return kib / 1024;
}

} // namespace testsupport
