// SPDX-License-Identifier: Apache-2.0
#include "webengine/ChromiumFlags.h"
#include "webengine/Sandbox.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

using webengine::SandboxRule;

namespace {
// %1 takes the probe's reason. rule() compares the whole notice, so a change to the program's
// wording has to be made here too.
const QString kWithout = QStringLiteral(
    "user namespaces are not available to this user (%1), so Chromium's sandbox runs without "
    "them: web pages keep its system-call filter (seccomp-bpf) but not the namespaces that hide "
    "the other processes and the network from them");
// Serves as user and group id in the child of realProbe(); the setpriv arguments there spell out
// the same number, and the two must agree.
constexpr uid_t kNobody = 65534;
} // namespace

// Root runs Chromium without its sandbox, which cannot start as root; any other user keeps it,
// and is told when it has to do without namespaces.
class TestChromiumSandbox : public QObject
{
    Q_OBJECT

private slots:
    // Every flag the programs add goes through one rule: a flag of that name the user set wins.
    void addedFlag_data()
    {
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<QByteArray>("expected");
        // clang-format off
        QTest::newRow("none set") << QByteArray() << QByteArray("--lang=zh-CN") << QByteArray("--lang=zh-CN");
        QTest::newRow("after the user's") << QByteArray("--disable-gpu") << QByteArray("--process-per-site") << QByteArray("--disable-gpu --process-per-site");
        // Flags are matched by name, not by value: --lang=en-US keeps --lang=zh-CN out, and the
        // user's order stays.
        QTest::newRow("the user's value wins") << QByteArray("--lang=en-US --disable-gpu") << QByteArray("--lang=zh-CN") << QByteArray("--lang=en-US --disable-gpu");
        QTest::newRow("already there") << QByteArray("--process-per-site") << QByteArray("--process-per-site") << QByteArray("--process-per-site");
        // clang-format on
    }
    void addedFlag()
    {
        QFETCH(QByteArray, flags);
        QFETCH(QByteArray, flag);
        QFETCH(QByteArray, expected);
        QCOMPARE(webengine::withChromiumFlag(flags, flag), expected);
    }

    // available and reason are what the fake probe answers, and probed says whether it may be
    // asked at all. Where root or the user's own choice settles the matter, a probe would be
    // wasted and the row expects none.
    void rule_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("disabled"); // QTWEBENGINE_DISABLE_SANDBOX
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("newFlags");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("probed");

        const QByteArray gpu("--disable-gpu");
        const QString noUserns = QStringLiteral("kernel.unprivileged_userns_clone is 0");
        // clang-format off
        QTest::newRow("root") << true << QByteArray() << false << false << noUserns << QByteArray("--no-sandbox") << QString() << false;
        // The probe would allow namespaces here, yet root still gets --no-sandbox, added after the
        // user's flag.
        QTest::newRow("root, the user's flags kept") << true << gpu << false << true << QString() << QByteArray("--disable-gpu --no-sandbox") << QString() << false;
        QTest::newRow("root, already without sandbox") << true << QByteArray("--no-sandbox") << false << true << QString() << QByteArray("--no-sandbox") << QString() << false;
        QTest::newRow("user with namespaces") << false << gpu << false << true << QString() << gpu << QString() << true;
        // A refused probe changes no flags; it only yields the notice with the reason filled in.
        QTest::newRow("user, switched off by the kernel") << false << QByteArray() << false << false << noUserns << QByteArray() << kWithout.arg(noUserns) << true;
        QTest::newRow("user, none allowed") << false << gpu << false << false << "user.max_user_namespaces is 0" << gpu << kWithout.arg("user.max_user_namespaces is 0") << true;
        QTest::newRow("user, refused by a filter") << false << QByteArray() << false << false << "unshare: Operation not permitted" << QByteArray() << kWithout.arg("unshare: Operation not permitted") << true;
        // Whoever turned the sandbox off gets no notice, although namespaces are unavailable in
        // this row and the next.
        QTest::newRow("user who turned the sandbox off by flag") << false << QByteArray("--no-sandbox") << false << false << noUserns << QByteArray("--no-sandbox") << QString() << false;
        QTest::newRow("user who turned the sandbox off by variable") << false << QByteArray() << true << false << noUserns << QByteArray() << QString() << false;
        // clang-format on
    }
    void rule()
    {
        QFETCH(bool, root);
        QFETCH(QByteArray, flags);
        QFETCH(bool, disabled);
        QFETCH(bool, available);
        QFETCH(QString, reason);
        QFETCH(QByteArray, newFlags);
        QFETCH(QString, notice);
        QFETCH(bool, probed);
        int probes = 0;
        const SandboxRule rule =
            webengine::chromiumSandboxRule(root, flags, disabled, [&](QString *error) {
                ++probes;
                *error = reason;
                return available;
            });
        QCOMPARE(rule.flags, newFlags);
        QCOMPARE(rule.notice, notice);
        QCOMPARE(probes, probed ? 1 : 0);
    }

    // The probe answers as util-linux's unshare does for the same user (nobody, when the test
    // runs as root), and inside a user namespace that may make no more of them.
    void realProbe_data()
    {
        QTest::addColumn<bool>("confined");
        QTest::newRow("this machine") << false;
        QTest::newRow("user.max_user_namespaces set to 0") << true;
    }
    void realProbe()
    {
        QFETCH(bool, confined);
        const bool root = ::geteuid() == 0;
        bool expected = false;
        // The confined row expects a refusal with exactly this reason. The other row replaces both
        // values with what unshare finds on this machine.
        QString reason = QStringLiteral("user.max_user_namespaces is 0");
        if (!confined) {
            const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (unshare.isEmpty() || setpriv.isEmpty())
                QSKIP("util-linux's unshare and setpriv are needed");
            // All three namespaces are asked for at once, so exit code 0 means that each was
            // granted; "true" itself cannot fail.
            QStringList arguments{"--user", "--pid", "--net", "true"};
            QString program = unshare;
            if (root) {
                // As root, setpriv first drops to nobody without supplementary groups, the same
                // identity the forked child takes on below, so that both answers are about the
                // same user.
                arguments =
                    QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", unshare} +
                    arguments;
                program = setpriv;
            }
            QProcess reference;
            reference.start(program, arguments);
            QVERIFY(reference.waitForFinished(10000));
            QCOMPARE(reference.exitStatus(), QProcess::NormalExit);
            expected = reference.exitCode() == 0;
            reason.clear();
            qInfo("unshare --user --pid --net: %s", expected ? "allowed" : "refused");
        }

        int answer[2];
        QCOMPARE(::pipe(answer), 0);
        // The probe runs in a child because giving up root or entering a user namespace cannot be
        // undone in the test's own process. The answer comes back through the pipe.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The exit status tells the parent what went wrong: 2 when root could not be given up, 3
        // when the answer was not written whole, 4 when no namespace could be set up. Groups and
        // group id go before the user id, since after setuid() the child may no longer change
        // them.
        if (child == 0) {
            ::close(answer[0]);
            // The map is built before unshare(), while geteuid() still gives the outer id: for
            // user 1000 it is "0 1000 1", which makes that user root inside. After unshare() an
            // unmapped id would read as the overflow id.
            if (confined) {
                // Root of a user namespace of its own may lower that namespace's limit.
                const QByteArray map = "0 " + QByteArray::number(::geteuid()) + " 1";
                if (::unshare(CLONE_NEWUSER) != 0 || !writeFile("/proc/self/uid_map", map) ||
                    !writeFile("/proc/sys/user/max_user_namespaces", "0"))
                    ::_exit(4);
            } else if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                                ::setuid(kNobody) != 0)) {
                ::_exit(2);
            }
            QString why;
            const bool available = webengine::probeUserNamespaces(&why);
            // The first byte is the verdict and the rest the reason, as in
            // "0user.max_user_namespaces is 0". _exit() then ends the child without running the
            // exit handlers it inherited from the test.
            const QByteArray line = (available ? "1" : "0") + why.toUtf8();
            ::_exit(::write(answer[1], line.constData(), size_t(line.size())) == line.size() ? 0
                                                                                             : 3);
        }
        ::close(answer[1]);
        QByteArray line;
        char buffer[512];
        ssize_t n = 0;
        // Reading ends when the child exits, because the parent has closed its own copy of the
        // write end; with that copy open this loop would never finish.
        while ((n = ::read(answer[0], buffer, sizeof buffer)) > 0)
            line.append(buffer, n);
        ::close(answer[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Some machines forbid user namespaces altogether; the confined row then has nothing to
        // test and is skipped rather than failed.
        if (WEXITSTATUS(status) == 4)
            QSKIP("no user namespace of the test's own can be made here");
        QCOMPARE(WEXITSTATUS(status), 0);
        // Guards at(0) below, which must not be used on an empty array.
        QVERIFY(!line.isEmpty());
        QCOMPARE(line.at(0) == '1', expected);
        if (confined)
            QCOMPARE(QString::fromUtf8(line.mid(1)), reason);
        else // a refusal says why; an answer that allows says nothing more
            QCOMPARE(line.size() > 1, !expected);
    }

private:
    // The text goes out in a single write, as the kernel requires for uid_map. Without O_CREAT a
    // missing path is a failure and no file is made.
    static bool writeFile(const char *path, const QByteArray &text)
    {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        return written;
    }
};

// No application object is made: QProcess is driven by waitForFinished(), which needs no event
// loop.
QTEST_APPLESS_MAIN(TestChromiumSandbox)
#include "tst_chromiumsandbox.moc"
