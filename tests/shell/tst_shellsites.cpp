// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/AuthenticationDialog.h"
#include "shell/Main.h"
#include "shell/ShellProfile.h"
#include "shell/Texts.h"
#include "shell/TrustedServer.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using shell::ShellProfile;
using shell::TMain_Form;

namespace {
// Both passwords must stay distinctive strings, because passwords() searches the profile's files
// for them byte by byte. The user and password pairs must also match what site_server.py accepts,
// or the rows that expect a welcome page fail.
const QString kUser = QStringLiteral("adjuster");
const QString kPassword = QStringLiteral("Kc7;pa{ss}");
const QString kProxyUser = QStringLiteral("lab");
const QString kProxyPassword = QStringLiteral("pr0xy:pass");
// A marker for DialogDriver, compared with a whole answer before any button is looked up, so a
// button whose text is exactly this word cannot be chosen by name.
const QString kCancel = QStringLiteral("cancel");

// The test's own web site (site_server.py) on 127.0.0.1, over HTTPS when given a certificate.
class SiteServer
{
public:
    // Starts the script and waits for its first output line, which is the port. If the script does
    // not start or prints no line in time, the port stays 0, so each test checks port() before it
    // goes on.
    explicit SiteServer(const QString &certificate = {}, const QString &key = {})
        : m_https(!certificate.isEmpty())
    {
        QStringList args{QStringLiteral(VERADANE_SITE_SERVER), QStringLiteral("120")};
        if (m_https)
            args << certificate << key;
        // Only the script's standard error is passed through to the test's own. Standard output
        // stays readable here, since it carries the port and then the log of answers.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VERADANE_PYTHON), args);
        if (!m_process.waitForStarted(5000))
            return;
        QByteArray out;
        QDeadlineTimer deadline(10000);
        // Reads in steps of at most 100 ms until a line is complete, 10 seconds have passed or the
        // script has ended. One read may bring half a line or more than one, hence the buffer.
        while (!deadline.hasExpired() && !out.contains('\n') &&
               m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        // With "43125\nGET /VX590/ 200\n" the port becomes 43125 and the rest starts the log. With
        // no newline indexOf gives -1, left(-1) is empty and the port is 0.
        m_port = out.left(out.indexOf('\n')).toUShort();
        m_log = out.mid(out.indexOf('\n') + 1);
    }
    ~SiteServer()
    {
        m_process.closeWriteChannel(); // it stops when its input ends
        // A script that has not ended 5 seconds after its input closed is killed, so it does not
        // outlive the test that started it.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    quint16 port() const { return m_port; }
    QUrl url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        QUrl u;
        u.setScheme(m_https ? QStringLiteral("https") : QStringLiteral("http"));
        u.setHost(host);
        u.setPort(m_port);
        u.setPath(path);
        return u;
    }
    // "METHOD PATH STATUS" for each answer so far.
    QStringList answers()
    {
        // Reading empties the process's buffer, so the output is gathered in m_log and each call
        // returns the whole list again. An answer the script has only just written may appear in a
        // later call only.
        m_log += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    bool m_https;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_log;
};

// Answers the shell's modal dialogs as a student would, one answer for each dialog in turn:
// "user\npassword" or kCancel for the password dialog, a button's text for a message box.
// A dialog with no answer left is cancelled (and counted, so a test sees it).
class DialogDriver : public QObject
{
public:
    explicit DialogDriver(QStringList answers) : m_answers(std::move(answers))
    {
        // Filtering on the application object shows this driver the events of every widget, so
        // dialogs that the shell creates itself are found without a pointer to them. Only one
        // driver should live at a time, or both would answer the same dialog.
        qApp->installEventFilter(this);
    }
    ~DialogDriver() override { qApp->removeEventFilter(this); }

    QStringList seen; // each dialog's labels, joined by new lines

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show arrives while the dialog is still being put up. The zero timer lets that finish
        // first, and it still fires when the dialog runs an event loop of its own. The event
        // itself is passed on unchanged.
        if (event->type() == QEvent::Show && qobject_cast<QDialog *>(watched))
            QTimer::singleShot(0, this, &DialogDriver::answer);
        return QObject::eventFilter(watched, event);
    }

private:
    void answer()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        // Several Show events for one dialog lead to one answer, since m_last remembers the dialog
        // already handled. As a QPointer it becomes null when that dialog is deleted, so a later
        // dialog at the same address is not taken for the old one.
        if (!dialog || !dialog->isVisible() || dialog == m_last)
            return;
        m_last = dialog;
        QStringList labels;
        // Hidden labels are collected as well as visible ones. A text that a test expects to be
        // absent must therefore not be set on any label of the dialog.
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                labels << label->text();
        }
        seen << labels.join(QLatin1Char('\n'));
        // The dialog is already in seen here, so one dialog too many is closed without blocking
        // the test and still shows up in the count that the test compares.
        const QString answer = m_answers.isEmpty() ? kCancel : m_answers.takeFirst();
        if (answer == kCancel) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        QString press = answer;
        // An answer for this dialog needs a newline between user and password, as parts.at(1)
        // relies on it. The two fields are found by object name, so renaming them in the dialog
        // breaks this step.
        if (qobject_cast<shell::AuthenticationDialog *>(dialog)) {
            const QStringList parts = answer.split(QLatin1Char('\n'));
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("user")), parts.at(0));
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("password")),
                             parts.at(1));
            press = shell::texts::logIn();
        }
        // The text must match exactly. When no button matches, the dialog is escaped with a
        // warning, because a modal dialog left open would hold up the shell until the test timed
        // out.
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (button->text() == press) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        qWarning("no button %s", qPrintable(press));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }

    QStringList m_answers;
    QPointer<QWidget> m_last;
};

// A shell window of its own over a profile in folder (in memory when empty), whose start
// address points at port.
struct Shell
{
    // Takes a finished profile, so that a test can create it under special conditions first, as
    // profileFallsBackToMemory() does. After the move only the member may be used, not made.
    Shell(std::unique_ptr<ShellProfile> made, quint16 port)
        : profile(std::move(made)),
          form(std::make_unique<TMain_Form>(browsertest::settingsFor(port), profile->profile()))
    {
        form->show();
    }
    Shell(const QString &folder, quint16 port) : Shell(std::make_unique<ShellProfile>(folder), port)
    {
    }
    ~Shell() { form.reset(); } // the page goes before its profile
    QWebEngineView *view() const { return form->browser(); }

    // Must stay declared before form: members are initialised in this order, and form is built
    // from profile->profile().
    std::unique_ptr<ShellProfile> profile;
    std::unique_ptr<TMain_Form> form;
};

QString pageText(QWebEngineView *view)
{
    // While a document is still loading it may have no body; the script then gives an empty string
    // instead of an error, and the caller can simply ask again.
    return browsertest::evalJs(view, QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}

bool showsText(QWebEngineView *view, const QString &text)
{
    // Asks again until the text appears or 20 seconds have passed. qWaitFor runs the event loop in
    // between, which is what lets the page load and DialogDriver answer dialogs meanwhile.
    return QTest::qWaitFor([&] { return pageText(view).contains(text); }, 20000);
}

quint16 closedPort()
{
    // Listening without a port number makes the system pick a free one. The number is read before
    // probe is destroyed on return, which closes the port, so a connection to it is refused as
    // long as nobody else takes it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Whether any file under folder holds bytes.
bool anyFileHolds(const QString &folder, const QByteArray &bytes)
{
    // Hidden files are included, as a browser profile may hold some. A file that cannot be opened
    // is passed over and counts as not holding the bytes.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return true;
    }
    return false;
}

// Root writes through a folder's permissions; while this lives, this thread does not.
class WithoutRootOverride
{
public:
    WithoutRootOverride()
    {
        // An ordinary user has nothing to drop, and the destructor then has nothing to restore. If
        // root's capabilities cannot be read, m_dropped stays false and heldBack() reports it.
        if (geteuid() != 0 || !get())
            return;
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
        // Both capabilities have numbers below 32, so they sit in the first of the two 32-bit
        // halves. Only the effective set is cleared; the permitted set keeps them, which is what
        // allows the destructor to raise them again.
        dropped[0].effective &= ~mask;
        m_dropped = set(dropped);
    }
    ~WithoutRootOverride()
    {
        if (m_dropped)
            set(m_saved);
    }
    // True when file permissions really bind this thread: either it is not root, or root's
    // override was dropped. A test checks this first, since otherwise a read-only folder would
    // still be writable and the test would prove nothing.
    bool heldBack() const { return geteuid() != 0 || m_dropped; }

private:
    bool get()
    {
        // Version 3 of the interface fills two data structures, hence the arrays of two. Pid 0
        // means the calling thread, so this object must be destroyed on the thread that made it.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, m_saved) == 0;
    }
    static bool set(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

bool openssl(const QStringList &args)
{
    return testsupport::runProgram(QStringLiteral(VERADANE_OPENSSL), args, 60000) == 0;
}
} // namespace

// What sites ask of the student (passwords, certificates), the profile that remembers, and
// Chromium's own pages in Chinese.
class TestShellSites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the tests, and a failure here keeps them from running. It makes two CAs
        // but only one server certificate, signed by lab-ca; other-ca is there to be a trust file
        // that does not fit.
        QVERIFY(m_certificates.isValid());
        const QString days = QStringLiteral("2");
        auto makeCa = [&](const QString &name, const QString &subject) {
            // With -x509 the request becomes a self-signed certificate at once, and -nodes leaves
            // the key without a passphrase, so openssl does not stop to ask for one.
            return openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", days, "-subj",
                            subject, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                            "keyUsage=critical,keyCertSign,cRLSign", "-keyout",
                            cert(name + QStringLiteral(".key")), "-out",
                            cert(name + QStringLiteral(".pem"))});
        };
        QVERIFY(makeCa(QStringLiteral("lab-ca"), QStringLiteral("/CN=Veradane lab CA")));
        QVERIFY(makeCa(QStringLiteral("other-ca"), QStringLiteral("/CN=Some other CA")));
        // The lab server's certificate, from the lab's CA, for both loopback names.
        QFile extensions(cert(QStringLiteral("server.ext")));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        // Chromium matches a host against subjectAltName and not the common name, and an address
        // needs an IP entry. With both names covered, the unknown issuer is the one problem left,
        // as certificates() expects from ERR_CERT_AUTHORITY_INVALID.
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                         "extendedKeyUsage=serverAuth\n");
        // QFile buffers what it writes; closing puts it on disk before openssl reads the file
        // below.
        extensions.close();
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                         "-keyout", cert("server.key"), "-out", cert("server.csr")}));
        QVERIFY(openssl({"x509", "-req", "-in", cert("server.csr"), "-CA", cert("lab-ca.pem"),
                         "-CAkey", cert("lab-ca.key"), "-CAcreateserial", "-days", days, "-extfile",
                         cert("server.ext"), "-out", cert("server.pem")}));
    }
    void passwords_data()
    {
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("shown");

        const QString right = kUser + QLatin1Char('\n') + kPassword;
        const QString wrong = kUser + QStringLiteral("\nwrong");
        const QString welcome = QStringLiteral("welcome adjuster");
        const QString refused = QStringLiteral("the server's own 401 page");
        QTest::newRow("right") << false << QStringList{right} << 1 << welcome;
        QTest::newRow("wrong, then right") << false << QStringList{wrong, right} << 2 << welcome;
        // Four answers are on hand but only three dialogs are expected, so the shell has to give
        // up by itself. Were it to ask a fourth time, the fourth answer would be used and the
        // count of 4 would fail the row.
        QTest::newRow("wrong every time")
            << false << QStringList{wrong, wrong, wrong, wrong} << 3 << refused;
        QTest::newRow("cancel") << false << QStringList{kCancel} << 1 << refused;
        QTest::newRow("proxy, right")
            << true << QStringList{kProxyUser + QLatin1Char('\n') + kProxyPassword} << 1
            << QStringLiteral("through the proxy");
        QTest::newRow("proxy, cancel")
            << true << QStringList{kCancel} << 1 << QStringLiteral("proxy refused");
    }
    void passwords()
    {
        QFETCH(bool, proxy);
        QFETCH(QStringList, answers);
        QFETCH(int, asked);
        QFETCH(QString, shown);

        SiteServer server;
        QVERIFY(server.port());
        // A profile takes the proxy it finds when it is made. Chromium sends loopback addresses
        // past any proxy: the proxied site has a name of its own.
        const QNetworkProxy direct = QNetworkProxy::applicationProxy();
        // The site server plays the proxy too, on the same port. This has to come before Shell is
        // built, because that is where the profile is made.
        if (proxy)
            QNetworkProxy::setApplicationProxy(QNetworkProxy(
                QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server.port()));
        QTemporaryDir folder;
        Shell shell(folder.path(), server.port());
        QVERIFY(browsertest::waitForPage(shell.view(), QStringLiteral("/VX590/")));
        // Names under .invalid do not resolve, so this page can only arrive through the proxy.
        const QUrl url = proxy ? QUrl(QStringLiteral("http://claims.lab.invalid/auth"))
                               : server.url(QStringLiteral("/auth"));
        // Created after the start page has loaded and before the page under test is asked for, so
        // seen holds just the dialogs of that page.
        DialogDriver driver(answers);
        shell.view()->setUrl(url);
        // The result is kept instead of checked at once, so that the application's proxy is put
        // back before QVERIFY2 can leave the method; later rows would otherwise inherit it.
        const bool arrived = showsText(shell.view(), shown);
        QNetworkProxy::setApplicationProxy(direct);
        QVERIFY2(arrived, qPrintable(pageText(shell.view()) + driver.seen.join(QLatin1Char('|'))));

        QCOMPARE(driver.seen.size(), asked);
        const QString who = proxy ? shell::texts::authenticationProxy(QStringLiteral("127.0.0.1"))
                                  : shell::texts::authenticationSite(
                                        QStringLiteral("127.0.0.1:%1").arg(server.port()));
        const QString realm = shell::texts::authenticationRealm(
            proxy ? QStringLiteral("lab proxy") : QStringLiteral("Claims office"));
        for (int i = 0; i < driver.seen.size(); ++i) {
            const QString &dialog = driver.seen.at(i);
            QVERIFY2(dialog.contains(who) && dialog.contains(realm), qPrintable(dialog));
            // The first dialog (i = 0) must not speak of a failed try, and each one after it must.
            // In "wrong, then right" that is the second dialog only.
            QCOMPARE(dialog.contains(shell::texts::authenticationRetry()), i > 0);
        }
        // Nothing the student typed is kept on disk, in clear or as sent.
        shell.form.reset();
        // Basic authentication sends "user:password" in Base64, so that form is searched for
        // besides the plain passwords.
        const QString typed = proxy ? kProxyUser + QLatin1Char(':') + kProxyPassword
                                    : kUser + QLatin1Char(':') + kPassword;
        QVERIFY(!anyFileHolds(folder.path(), kPassword.toUtf8()));
        QVERIFY(!anyFileHolds(folder.path(), kProxyPassword.toUtf8()));
        QVERIFY(!anyFileHolds(folder.path(), typed.toUtf8().toBase64()));
    }
    void certificates_data()
    {
        QTest::addColumn<QString>("trusted"); // the file beside config.ini, none when empty
        QTest::addColumn<QString>("host");
        // An empty answer goes with rows where no dialog is expected. If one came up all the same,
        // the driver would cancel it and the count of 1 would fail the row.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");

        const QString loopback = QStringLiteral("127.0.0.1");
        const QString otherName = QStringLiteral("localhost");
        const QString goOn = shell::texts::goOn();
        const QString goBack = shell::texts::goBack();
        QTest::newRow("not trusted, go on") << QString() << loopback << goOn << true << true;
        QTest::newRow("not trusted, go back") << QString() << loopback << goBack << true << false;
        QTest::newRow("lab CA") << "lab-ca.pem" << loopback << QString() << false << true;
        QTest::newRow("lab CA, another site")
            << "lab-ca.pem" << otherName << goBack << true << false;
        // Here the file holds the server's certificate itself instead of its issuer, and that must
        // be enough.
        QTest::newRow("the server's own") << "server.pem" << loopback << QString() << false << true;
        QTest::newRow("another CA") << "other-ca.pem" << loopback << goBack << true << false;
    }
    void certificates()
    {
        QFETCH(QString, trusted);
        QFETCH(QString, host);
        QFETCH(QString, answer);
        QFETCH(bool, asked);
        QFETCH(bool, opened);

        SiteServer start;
        SiteServer secure(cert(QStringLiteral("server.pem")), cert(QStringLiteral("server.key")));
        QVERIFY(start.port() && secure.port());
        // An empty folder gives a profile in memory, so nothing accepted in one row can carry over
        // to the next.
        Shell shell(QString(), start.port());
        testsupport::TempFolder installation;
        if (!trusted.isEmpty())
            QVERIFY(QFile::copy(cert(trusted), installation.filePath(QString::fromLatin1(
                                                   shell::TrustedServer::kTrustedServerFile))));
        QString error;
        // Has to succeed in the rows without a trust file as well, since a missing file is no
        // error. It is done before the secure page is opened, so the trust is in place when the
        // certificate is judged.
        QVERIFY2(shell::TrustedServer::install(shell.profile->profile(),
                                               installation.filePath(QStringLiteral("config.ini")),
                                               QStringLiteral("127.0.0.1"), &error),
                 qPrintable(error));
        QVERIFY(browsertest::waitForPage(shell.view(), QStringLiteral("/VX590/")));

        DialogDriver driver(answer.isEmpty() ? QStringList() : QStringList{answer});
        shell.view()->setUrl(secure.url(QStringLiteral("/secure"), host));
        if (opened) {
            QVERIFY2(showsText(shell.view(), QStringLiteral("page /secure")),
                     qPrintable(pageText(shell.view())));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(driver.seen.size(), 1, 20000);
            // Chromium's own page for the refused site, in Chinese.
            QVERIFY2(showsText(shell.view(), QStringLiteral("ERR_CERT_AUTHORITY_INVALID")) &&
                         pageText(shell.view()).contains(QStringLiteral("无法访问此网站")),
                     qPrintable(pageText(shell.view())));
            // The refusal must hold on the wire and not just on screen: the server's own log may
            // show no answered request for the page.
            QVERIFY(!secure.answers().contains(QStringLiteral("GET /secure 200")));
        }
        QCOMPARE(driver.seen.size(), asked ? 1 : 0);
        if (asked) {
            const QString text = driver.seen.constFirst();
            QVERIFY2(text.contains(shell::texts::certificateProblem(
                         QStringLiteral("%1:%2").arg(host).arg(secure.port()))) &&
                         text.contains(shell::texts::certificateNotTrusted()),
                     qPrintable(text));
        }
    }
    void certificateAcceptedForThisRunOnly()
    {
        SiteServer start;
        SiteServer secure(cert(QStringLiteral("server.pem")), cert(QStringLiteral("server.key")));
        QVERIFY(start.port() && secure.port());
        QTemporaryDir folder;
        auto shell = std::make_unique<Shell>(folder.path(), start.port());
        QVERIFY(browsertest::waitForPage(shell->view(), QStringLiteral("/VX590/")));
        {
            // One answer for two pages of the same site. A second question at /second would find
            // no answer left, be cancelled and raise the count to 2.
            DialogDriver driver({shell::texts::goOn()});
            shell->view()->setUrl(secure.url(QStringLiteral("/first")));
            QVERIFY(showsText(shell->view(), QStringLiteral("page /first")));
            shell->view()->setUrl(secure.url(QStringLiteral("/second")));
            QVERIFY(showsText(shell->view(), QStringLiteral("page /second")));
            QCOMPARE(driver.seen.size(), 1);
        }
        // The next run asks again.
        shell.reset();
        // The first shell has to be gone before this one is built, because a folder still in use
        // makes the new profile fall back to memory. The isPersistent() check below makes sure
        // that the second run really used the same folder.
        shell = std::make_unique<Shell>(folder.path(), start.port());
        QVERIFY(shell->profile->isPersistent());
        QVERIFY(browsertest::waitForPage(shell->view(), QStringLiteral("/VX590/")));
        DialogDriver driver({shell::texts::goOn()});
        shell->view()->setUrl(secure.url(QStringLiteral("/third")));
        QVERIFY(showsText(shell->view(), QStringLiteral("page /third")));
        QCOMPARE(driver.seen.size(), 1);
    }
    void trustFile_data()
    {
        QTest::addColumn<bool>("throughLink"); // config.ini is a link to the file in another folder
        QTest::addColumn<QString>("content");  // the trust file's: a certificate, junk or none
        // Whether install() succeeds, which is not the same as trusted: without a file it succeeds
        // and trusts nothing, while a file with no usable certificate makes it fail with a
        // message.
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("beside config.ini") << false << "lab-ca.pem" << true << true;
        QTest::newRow("beside the link's target") << true << "lab-ca.pem" << true << true;
        QTest::newRow("none") << false << QString() << true << false;
        QTest::newRow("no certificate in it") << false << "junk" << false << false;
    }
    void trustFile()
    {
        QFETCH(bool, throughLink);
        QFETCH(QString, content);
        QFETCH(bool, read);
        QFETCH(bool, trusted);

        testsupport::TempFolder installation;
        testsupport::TempFolder etc;
        installation.writeConfig(QStringLiteral("[Server]\r\n"));
        QString config = installation.filePath(QStringLiteral("config.ini"));
        const testsupport::TempFolder &holder = throughLink ? etc : installation;
        if (throughLink) {
            // The real file moves to etc and a link takes its old place, so config still names the
            // same path. The trust file is then put in etc only, and is found only if the link is
            // followed.
            QVERIFY(QFile::rename(config, etc.filePath(QStringLiteral("config.ini"))));
            QVERIFY(QFile::link(etc.filePath(QStringLiteral("config.ini")), config));
        }
        const QString file =
            holder.filePath(QString::fromLatin1(shell::TrustedServer::kTrustedServerFile));
        if (content == QLatin1String("junk")) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("-----BEGIN CERTIFICATE-----\nnot one\n-----END CERTIFICATE-----\n");
        } else if (!content.isEmpty()) {
            QVERIFY(QFile::copy(cert(content), file));
        }

        // The braces matter: with round brackets this line would declare a function taking a
        // function, not a profile.
        ShellProfile profile{QString()};
        QString error;
        QCOMPARE(shell::TrustedServer::install(profile.profile(), config,
                                               QStringLiteral("127.0.0.1"), &error),
                 read);
        QCOMPARE(error,
                 read ? QString() : shell::texts::trustedFileEmpty(QDir::toNativeSeparators(file)));
        const shell::TrustedServer *server = shell::TrustedServer::of(profile.profile());
        // In the rows with no file and with junk, of() must give null, so the block below runs
        // only where a certificate was installed.
        QCOMPARE(server != nullptr, trusted);
        if (server) {
            const QList<QSslCertificate> chain =
                QSslCertificate::fromPath(cert(QStringLiteral("server.pem")));
            // The chain holds the server's certificate alone, without its CA, so trusts() has to
            // find the issuer in what install() read.
            QCOMPARE(chain.size(), 1);
            // Nothing is contacted here; only the address and chain are judged. Host and scheme
            // both count: the same chain is turned down for localhost and for plain http.
            QVERIFY(server->trusts(QUrl(QStringLiteral("https://127.0.0.1:8443/")), chain));
            QVERIFY(!server->trusts(QUrl(QStringLiteral("https://localhost:8443/")), chain));
            QVERIFY(!server->trusts(QUrl(QStringLiteral("http://127.0.0.1:8443/")), chain));
        }
    }
    void profileRemembersAcrossRestart()
    {
        // One server serves both runs. Local storage belongs to scheme, host and port together, so
        // a new server on another port would not see the stored claim.
        SiteServer server;
        QVERIFY(server.port());
        QTemporaryDir folder;
        const QString otherSite = QStringLiteral("localhost");
        {
            Shell shell(folder.path(), server.port());
            QVERIFY(shell.profile->isPersistent());
            QVERIFY(shell.profile->notice().isEmpty());
            QWebEngineView *view = shell.view();
            QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/")));
            view->setUrl(server.url(QStringLiteral("/set")));
            QVERIFY(browsertest::waitForPage(view, QStringLiteral("/set")));
            QVERIFY(browsertest::evalJs(view, QStringLiteral("localStorage.setItem('claim', '42');"
                                                             "true"))
                        .toBool());
            view->setZoomFactor(1.5);
            view->setUrl(server.url(QStringLiteral("/other"), otherSite));
            QVERIFY(browsertest::waitForPage(view, QStringLiteral("/other")));
            QTRY_COMPARE(view->zoomFactor(), 1.0);
        }
        Shell shell(folder.path(), server.port());
        QVERIFY(shell.profile->isPersistent());
        QWebEngineView *view = shell.view();
        QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/")));
        QTRY_COMPARE(view->zoomFactor(), 1.5);
        view->setUrl(server.url(QStringLiteral("/headers")));
        // The persistent cookie is back; the session cookie ended with the first run.
        QVERIFY2(showsText(view, QStringLiteral("cookies=[kept=1]")), qPrintable(pageText(view)));
        QCOMPARE(browsertest::evalJs(view, QStringLiteral("localStorage.getItem('claim')")),
                 QVariant(QStringLiteral("42")));
        view->setUrl(server.url(QStringLiteral("/other"), otherSite));
        QVERIFY(browsertest::waitForPage(view, QStringLiteral("/other")));
        QTRY_COMPARE(view->zoomFactor(), 1.0);
    }
    void profileFallsBackToMemory_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("in use") << "in use";
        QTest::newRow("a file in the way") << "file";
        QTest::newRow("read-only folder") << "read-only";
    }
    void profileFallsBackToMemory()
    {
        QFETCH(QString, why);
        QTemporaryDir home;
        QString folder = home.filePath(QStringLiteral("VX590"));
        std::unique_ptr<ShellProfile> other;
        QString notice = shell::texts::profileNotWritable(QDir::toNativeSeparators(folder));
        if (why == QLatin1String("in use")) {
            // Kept alive to the end of the method, so the folder is still taken when the second
            // profile is made.
            other = std::make_unique<ShellProfile>(folder);
            QVERIFY(other->isPersistent());
            notice = shell::texts::profileInUse(QDir::toNativeSeparators(folder));
        } else if (why == QLatin1String("file")) {
            QFile file(home.filePath(QStringLiteral("file")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The folder lies below an ordinary file, so it cannot be created, whoever runs the
            // test. The expected notice has to be made again for the new path.
            folder = file.fileName() + QStringLiteral("/VX590");
            notice = shell::texts::profileNotWritable(QDir::toNativeSeparators(folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        std::unique_ptr<ShellProfile> profile;
        {
            // Covers only the making of the profile, which is when the folder is tried; the
            // override comes back at the closing brace.
            WithoutRootOverride user;
            QVERIFY(user.heldBack());
            profile = std::make_unique<ShellProfile>(folder);
        }

        SiteServer server;
        QVERIFY(server.port());
        Shell shell(std::move(profile), server.port());
        QVERIFY(!shell.profile->isPersistent());
        QCOMPARE(shell.profile->notice(), notice);
        // The run goes on in memory, cookies included.
        QWebEngineView *view = shell.view();
        QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/")));
        view->setUrl(server.url(QStringLiteral("/set")));
        QVERIFY(browsertest::waitForPage(view, QStringLiteral("/set")));
        view->setUrl(server.url(QStringLiteral("/headers")));
        // Both cookies are there because this is still one run, whereas after a restart
        // profileRemembersAcrossRestart() finds only kept=1.
        QVERIFY2(showsText(view, QStringLiteral("cookies=[kept=1; session=1]")),
                 qPrintable(pageText(view)));
        // A profile that fell back must leave nothing behind in the folder. The row "in use" is
        // left out, as the other profile may have files of its own there. For "a file in the way"
        // the folder does not exist and the list is empty.
        if (!other)
            QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList());
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void chinesePages_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QString>("path"); // opened after the start page, none when empty
        QTest::addColumn<QString>("shown");
        QTest::newRow("server down at start")
            << false << QString() << QStringLiteral("无法访问此网站");
        QTest::newRow("an error with an empty body")
            << true << QStringLiteral("/empty500") << QStringLiteral("该网页无法正常运作");
    }
    void chinesePages()
    {
        QFETCH(bool, serverUp);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        SiteServer server;
        QVERIFY(server.port());
        // For the row with the server down the shell gets a port where nobody listens, so the
        // start page itself fails; the running site server is then not used.
        Shell shell(QString(), serverUp ? server.port() : closedPort());
        if (!path.isEmpty()) {
            QVERIFY(browsertest::waitForPage(shell.view(), QStringLiteral("/VX590/")));
            shell.view()->setUrl(server.url(path));
        }
        QVERIFY2(showsText(shell.view(), shown), qPrintable(pageText(shell.view())));
    }
    void chineseRequestsAndTexts()
    {
        SiteServer server;
        QVERIFY(server.port());
        Shell shell(QString(), server.port());
        QVERIFY(browsertest::waitForPage(shell.view(), QStringLiteral("/VX590/")));
        shell.view()->setUrl(server.url(QStringLiteral("/headers")));
        QVERIFY2(showsText(shell.view(), QStringLiteral("language=[zh-CN,zh]")),
                 qPrintable(pageText(shell.view())));
        // Qt WebEngine's own texts come from its Chinese translation.
        QCOMPARE(shell.view()->pageAction(QWebEnginePage::Back)->text(), QStringLiteral("后退"));
    }

private:
    QString cert(const QString &name) const { return m_certificates.filePath(name); }
    // Holds the keys and certificates for as long as the test object lives, and removes them with
    // it.
    QTemporaryDir m_certificates;
};

namespace {
void prepareEngine()
{
    // Qt WebEngine keeps a profile's preferences under the user's data folder wherever the
    // profile's storage is: this test's go to a folder of its own.
    static QTemporaryDir dataHome;
    // Set before either prepare call below, so that the engine finds the new folder when it first
    // looks. The folder is static because it must outlast this function and exist as long as the
    // engine uses it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    browsertest::prepareEngine();
    shell::prepareChromium();
}

void prepareApplication(QApplication &app)
{
    // Separate from prepareEngine() because a translation is installed on an application object,
    // which that function does not have.
    browsertest::prepareApplication(app);
    shell::installWebEngineTranslation(app);
}
} // namespace

WEB_TEST_MAIN(TestShellSites, prepareEngine, prepareApplication)
#include "tst_shellsites.moc"
