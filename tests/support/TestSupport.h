// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace testsupport {

// A temporary folder standing for the programs' installation folder.
class TempFolder
{
public:
    TempFolder();
    bool isValid() const { return !m_path.isEmpty(); }
    // The folder with its trailing separator, as the programs build it.
    QString folder() const;
    QString filePath(const QString &name) const;
    // Writes config.ini with the text in code page 936 (GB18030) or UTF-8.
    void writeConfig(const QString &text, bool utf8 = false) const;
    QByteArray readFile(const QString &name) const;

protected:
    // An existing folder, used in place and left as it is; empty: a new temporary one.
    explicit TempFolder(const QString &existing);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Keeps a file's bytes and puts them back when it goes out of scope, so that a test that
// damages a file shared by later tests leaves it whole however it ends.
class RestoredFile
{
public:
    explicit RestoredFile(const QString &path);
    ~RestoredFile();
    RestoredFile(const RestoredFile &) = delete;
    RestoredFile &operator=(const RestoredFile &) = delete;

    // False when the file could not be read, so nothing would be put back.
    bool isValid() const { return m_valid; }
    QByteArray original() const { return m_bytes; }
    // Puts the bytes back now; the destructor does it when this was not called.
    bool restore();

private:
    QString m_path;
    QByteArray m_bytes;
    bool m_valid = false;
    bool m_restored = false;
};

// What a config.ini reader must refuse, made at path: "fifo", "folder", "zero" (a link to
// /dev/zero), "large" (a 17 MiB file) or "loop" (a link to itself). Returns false when it
// could not be made.
bool makeRefusedFile(const QString &path, const QString &kind);
// Rows of kinds for makeRefusedFile, each with the reason a refusal gives.
void addRefusedFileRows(const QStringList &kinds);

// Mounts a tmpfs with options ("size=4k") on folder, in this process's own mount namespace
// as mountReadOnly does. Needs root; false with why where it cannot.
bool mountTmpfs(const QString &folder, const QByteArray &options, QString *why);

// Mounts a small tmpfs on folder, read-only, holding config.ini with content unless it is
// null, in a mount namespace of this process's own, so that nobody else sees it. Needs root;
// false with the reason in why where it cannot be done.
bool mountReadOnly(const QString &folder, const QByteArray &content, QString *why);

// A ServerName for a loopback port that was free a moment ago, where nothing listens; empty
// when no port could be had.
QString refusedServerName();

// A config.ini's text naming the server, the login sa with password, and the database.
QString serverConfig(const QString &serverName, const QString &password,
                     const QString &database = QStringLiteral("TovrelDemo"));
// The same for the shell: its database, and the web server at 127.0.0.1:webPort.
QString shellConfig(const QString &serverName, const QString &password, quint16 webPort);

// Copies the installed tree (built by the stage_install test) into a new
// temporary folder, so a program can run with its own config.ini. When
// VERADANE_INSTALLED_TREE names a folder (an unpacked package's /opt/veradane), the programs
// run from there instead, and config.ini is written where its link points.
class InstalledTree : public TempFolder
{
public:
    InstalledTree();
    bool copied() const { return m_copied; }
    QString program(const QString &name) const { return filePath(name); }

private:
    bool m_copied = false;
};

// The TDS login stand-in, started on a loopback port (a free one unless given).
class StandIn
{
public:
    struct Options
    {
        QStringList logins{QStringLiteral("sa:secret")};
        QStringList databases{QStringLiteral("TovrelDemo"),
                              QStringLiteral("CarInsuranceAdjustment")};
        QString mode = QStringLiteral("normal");
        int lifetimeSeconds = 300;
        int port = 0; // 0: a free one
        // When set, it also answers SQL Server Browser requests for instance on UDP browserPort.
        int browserPort = 0;
        QString instance;
        // Further options, such as the server kind: "--tds", "7.1", "--encrypt", "off".
        QStringList arguments;
    };

    StandIn();
    explicit StandIn(const Options &options);
    ~StandIn();

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // "127.0.0.1,PORT": the ServerName that reaches it.
    QString serverName() const;
    // The log lines written so far ("connect", "login user=... database=... result=...").
    QStringList logLines() const;

private:
    void start(const Options &options);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// The SQL Server kinds a school runs, as stand-in options, and how FreeTDS's login reaches
// each: loginTls as the stand-in logs it ("no" when in clear, else "TLS1.2" and the like),
// then the TDS version and the TLS version ("" when in clear) as the connection reports them.
struct ServerKind
{
    const char *name;
    QStringList arguments;
    QString loginTls;
    QString tdsVersion;
    QString tlsVersion;
};
QList<ServerKind> serverKinds();

// Runs a program to its end (killing it after timeoutMs) and returns its exit code,
// or -1 when it crashed or timed out. Output goes to the test's own output.
int runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
               QByteArray *output = nullptr);

// The processes below this one, such as the web engine's, read from /proc.
QList<qint64> descendantProcesses();

// The most this process has had resident so far (VmHWM), or -1 when /proc does not say.
qint64 peakResidentBytes();

// A sanitized build runs several times slower and keeps shadow memory: bounds of time and
// memory that are the program's own are checked in the ordinary build only.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The proportional set size of this process and all that descend from it (the web engine's
// renderer, GPU and utility processes), in MiB.
qint64 treeMemoryMiB();

// The tree's memory (treeMemoryMiB) when made, and the most it reached since, sampled every
// 100 ms from the event loop until stop().
class TreeMemoryPeak
{
public:
    TreeMemoryPeak();
    void stop() { m_sampling.stop(); }
    qint64 idleMiB() const { return m_idleMiB; }
    qint64 peakMiB() const { return m_peakMiB; }
    qint64 grownMiB() const { return m_peakMiB - m_idleMiB; }

private:
    qint64 m_idleMiB;
    qint64 m_peakMiB;
    QTimer m_sampling;
};

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::ServerKind)
