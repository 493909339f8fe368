// SPDX-License-Identifier: Apache-2.0
#include "setup/Example.h"
#include "setup/MainForm.h"

#include "SetupTestUtil.h"

#include "MessageBoxRecorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Stands in for the web browser. QDesktopServices finds the handler by its slot name, so openUrl
// has to stay a slot with that exact name and a single QUrl argument. URLs are kept in the order
// they arrive, and each test clears the list before the click it checks.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void openUrl(const QUrl &url) { opened.append(url); }
};

// 测试保险连接 opens the web server's root page; 正常图例 shows the legend window.
class TestSetupLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points the system-wide configuration search path at this test's own folder, so that
        // settings installed on the machine do not take part.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_store.folder()));
        // The whole test run may itself have been started with sudo. Without this, the address
        // rows would see a SUDO_USER they did not ask for; underSudoOpensAsTheUser sets its own
        // value.
        qunsetenv("SUDO_USER");
        // The handler covers the http scheme only, which is the scheme of every address expected
        // here.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "openUrl");
    }
    // The handler refers to m_catcher, which goes away with this object, so the registration is
    // taken back first.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    // comID goes into the config file as the port, entry is typed into the dialog, and opened is
    // the URL the click has to produce. The rejected rows each spoil one thing, so a failing row
    // names the rule that broke.
    void webServerAddress_data()
    {
        QTest::addColumn<QString>("comID");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("opened"); // empty: nothing is opened
        QTest::newRow("address") << "8099"
                                 << "10.2.3.4"
                                 << "http://10.2.3.4:8099";
        // Blanks around the name, the tab included, are dropped. The comparison is between QUrl
        // values, and QUrl lower-cases host names itself, so this row says nothing about who
        // changed the case.
        QTest::newRow("name in blanks") << "8080"
                                        << " Web-Server.school\t"
                                        << "http://web-server.school:8080";
        // An empty comID makes the test write no config.ini, so port 8099 has to come from the
        // program's default.
        QTest::newRow("default port") << ""
                                      << "127.0.0.1"
                                      << "http://127.0.0.1:8099";
        QTest::newRow("empty") << "8099"
                               << "  "
                               << "";
        QTest::newRow("path") << "8099"
                              << "host/VX590/"
                              << "";
        QTest::newRow("port in entry") << "8099"
                                       << "host:81"
                                       << "";
        QTest::newRow("user in entry") << "8099"
                                       << "me@host"
                                       << "";
        QTest::newRow("query") << "8099"
                               << "host?x=1"
                               << "";
        QTest::newRow("inner blank") << "8099"
                                     << "my host"
                                     << "";
        // A bad port is not replaced by the default: the host is valid here, yet nothing may open.
        QTest::newRow("port not a number") << "80a"
                                           << "host"
                                           << "";
    }
    void webServerAddress()
    {
        QFETCH(QString, comID);
        QFETCH(QString, entry);
        QFETCH(QString, opened);
        testsupport::TempFolder folder;
        if (!comID.isEmpty())
            folder.writeConfig(QStringLiteral("[Server]\r\nComID=%1\r\n").arg(comID));
        // Taken before the dialog exists, so the comparison at the end covers showing it, typing
        // and clicking.
        const QByteArray before = folder.readFile(QStringLiteral("config.ini"));
        auto dialog = setuptest::showDialog(folder);
        // Typed after showing and not saved: the link takes the entry as it is now.
        setuptest::control<QLineEdit>(dialog.get(), "Insurance_Edt")->setText(entry);
        m_catcher.opened.clear();
        QTest::mouseClick(setuptest::control<QLabel>(dialog.get(), "Label8"), Qt::LeftButton);
        // An empty expectation means an empty list. A list holding one empty QUrl would be a
        // different value and would not match.
        QCOMPARE(m_catcher.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QVERIFY(dialog->isVisible());
        QCOMPARE(folder.readFile(QStringLiteral("config.ini")), before);
    }

    // Run under sudo, the page opens as the user who ran sudo, with only the address as an
    // argument; where nothing can open it, a box gives the address.
    void underSudoOpensAsTheUser_data()
    {
        QTest::addColumn<bool>("opener"); // whether xdg-open is on PATH
        QTest::newRow("xdg-open as the user") << true;
        QTest::newRow("nothing to open it with") << false;
    }
    // A fake xdg-open reports who ran it and with what, by writing a file that the test then
    // reads. The row without an opener expects a message box instead, and in both rows the
    // QDesktopServices handler must stay unused.
    void underSudoOpensAsTheUser()
    {
        QFETCH(bool, opener);
        if (::geteuid() != 0)
            QSKIP("only root can run a program as another user");
        testsupport::TempFolder bin;
        testsupport::TempFolder out;
        // The script runs as nobody, not as root: it needs 0755 to reach the bin folder and 0777
        // to create its result in the out folder.
        QVERIFY(::chmod(QFile::encodeName(bin.folder()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(out.folder()).constData(), 0777) == 0);
        const QString said = out.filePath(QStringLiteral("opened"));
        // At first PATH holds this folder alone. In the row without an opener it stays empty, so
        // an xdg-open installed on the machine cannot be found either.
        QStringList path{bin.folder()};
        if (opener) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The line is written to a .new file and then renamed, so once the awaited name exists
            // its content is complete. QString::arg fills in each %1 and leaves the shell's own $1
            // and $# alone.
            script.write(
                QStringLiteral("#!/bin/sh\necho \"$(id -un) $# $1 $XDG_RUNTIME_DIR\" > %1.new && "
                               "mv %1.new %1\n")
                    .arg(said)
                    .toUtf8());
            script.close();
            QVERIFY(::chmod(QFile::encodeName(script.fileName()).constData(), 0755) == 0);
            // The system folders supply id and mv for the script. They come after the test's
            // folder, so the fake xdg-open is found before a real one.
            path << QStringLiteral("/usr/sbin") << QStringLiteral("/usr/bin")
                 << QStringLiteral("/bin");
        }
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(path.join(QLatin1Char(':'))));
        qputenv("SUDO_USER", "nobody");
        // A failing QCOMPARE or QVERIFY returns from the function at once, so the environment is
        // restored by a guard and not by lines at the end.
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", oldPath);
            qunsetenv("SUDO_USER");
        });
        testsupport::TempFolder folder;
        auto dialog = setuptest::showDialog(folder);
        setuptest::control<QLineEdit>(dialog.get(), "Insurance_Edt")->setText("10.1.1.1");
        m_catcher.opened.clear();
        testsupport::MessageBoxRecorder boxes;
        QTest::mouseClick(setuptest::control<QLabel>(dialog.get(), "Label8"), Qt::LeftButton);
        QCOMPARE(m_catcher.opened, QList<QUrl>());
        if (!opener) {
            QCOMPARE(boxes.seen.size(), 1);
            QCOMPARE(boxes.seen[0].title, QStringLiteral("提示"));
            QCOMPARE(boxes.seen[0].text,
                     QStringLiteral("没有能打开网页的程序。请在浏览器中打开 http://10.1.1.1:8099"));
            return;
        }
        QCOMPARE(boxes.seen.size(), 0);
        // The opener is a separate process that may finish after the click has returned, hence the
        // wait for its file.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(said), 10000);
        QFile result(said);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll().trimmed(),
                 QByteArray("nobody 1 http://10.1.1.1:8099 /run/user/") +
                     QByteArray::number(::getpwnam("nobody")->pw_uid));
    }

    void legendWindow()
    {
        testsupport::TempFolder folder;
        auto dialog = setuptest::showDialog(folder);
        QString title;
        QSize picture;
        bool maximized = false;
        // Starts as the dialog, not as null, so the later comparison with nullptr passes only if
        // the timer really saw a legend without a parent.
        QWidget *owner = dialog.get();
        QPointer<QWidget> shown;
        // The legend is modal, so the click below does not return until it is closed. The timer
        // fires inside that nested event loop, which is the only place to inspect the window.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *legend = qobject_cast<setup::TExample_Form *>(QApplication::activeModalWidget());
            if (!legend || !legend->isVisible())
                return;
            shown = legend;
            title = legend->windowTitle();
            maximized = legend->windowState() & Qt::WindowMaximized;
            owner = legend->parentWidget();
            picture = legend->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().size();
            // Comes last, after everything has been read from the window. Closing it ends the
            // modal loop and lets the mouse click return.
            legend->close();
        });
        poll.start(20);
        QTest::mouseClick(setuptest::control<QLabel>(dialog.get(), "Label9"), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("图例"));
        QVERIFY(maximized);
        QCOMPARE(owner, nullptr);
        QCOMPARE(picture, QSize(1010, 731));
        QVERIFY(dialog->isVisible());
        // Freed once the user closed it.
        QVERIFY(shown.isNull());
    }

private:
    // Lives as long as the test object, so the path put into XDG_CONFIG_DIRS stays valid for all
    // tests.
    testsupport::TempFolder m_store;
    UrlCatcher m_catcher;
};

QTEST_MAIN(TestSetupLinks)
#include "tst_setuplinks.moc"
