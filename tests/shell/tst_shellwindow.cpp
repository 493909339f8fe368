// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"
#include "shell/ReaderPolicy.h"

#include "common/IniFile.h"

#include "HttpServer.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineView>

using browsertest::evalJs;
using shell::TMain_Form;
using testsupport::HttpServer;
using testsupport::MessageBoxRecorder;
using testsupport::TempFolder;

namespace {
// Checks a single main window, built straight from server settings, against a local HTTP server.
// The caption rows take the whole path: a config file is written to a temporary folder,
// readSettings parses it under the shell's reader policy, and the window's title is compared. The
// other tests fill the settings in memory and look at what the browser then shows, either the
// start page or Chromium's own error page. Each row has its own window, so no state passes from
// one to the next.
common::ServerSettings readSettings(const TempFolder &folder)
{
    common::IniFile ini(common::configFilePath(folder.folder()));
    ini.load();
    return common::readServerSettings(ini, shell::readerPolicy());
}

// Port 0 lets the system pick a free port. Once the probe is closed nothing listens there, so a
// connection is refused at once instead of timing out. Returns 0 when the probe cannot listen.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    // Read before close(), after which serverPort() reports 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
} // namespace

// The window alone, built from settings as the start-up builds it.
class TestShellWindow : public QObject
{
    Q_OBJECT

private slots:
    void captionFromConfig_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("caption");

        // The same text is written in both encodings and must give the same caption, so the reader
        // has to tell them apart by itself.
        const QString chinese = QStringLiteral("[Product]\r\nName=车险查勘定损实训\r\n");
        QTest::newRow("code page 936") << chinese << false << QStringLiteral("车险查勘定损实训");
        QTest::newRow("UTF-8") << chinese << true << QStringLiteral("车险查勘定损实训");
        // Section and key match in lower case too, and the blanks before, inside and after the
        // value all stay in the caption.
        QTest::newRow("kept exactly") << QStringLiteral("[product]\r\nname= Claims  Lab \r\n")
                                      << false << QStringLiteral(" Claims  Lab ");
        QTest::newRow("key absent")
            << QStringLiteral("[Product]\r\nVersion=2\r\n") << false << QStringLiteral("Veradane");
        // With an empty product text the file holds the [Server] section alone.
        QTest::newRow("section absent") << QString() << false << QStringLiteral("Veradane");
    }
    void captionFromConfig()
    {
        QFETCH(QString, product);
        QFETCH(bool, utf8);
        QFETCH(QString, caption);

        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        QVERIFY(server.listen());
        TempFolder folder;
        // The server must listen before this, since its port goes into the file as ComID. The
        // product text comes last, so its section header ends [Server].
        folder.writeConfig(QStringLiteral("[Server]\r\nInsuranceIP=127.0.0.1\r\nComID=%1\r\n%2")
                               .arg(server.port())
                               .arg(product),
                           utf8);
        TMain_Form form(readSettings(folder));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), caption);
    }
    void opensStartAddress()
    {
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        QVERIFY(server.listen());
        TMain_Form form(browsertest::settingsFor(server.port()));
        form.show();
        QVERIFY(browsertest::waitForPage(form.browser(), QStringLiteral("/VX590/")));
        QCOMPARE(form.browser()->url(),
                 QUrl(QStringLiteral("http://127.0.0.1:%1/VX590/").arg(server.port())));
        // The first request must be a plain GET of the start page, before anything else is
        // fetched.
        QCOMPARE(server.requests().constFirst().method, QByteArray("GET"));
        QCOMPARE(evalJs(form.browser(), "document.getElementById('first') !== null").toBool(),
                 true);
        // The browser fills the window.
        QCOMPARE(form.browser()->geometry(), form.rect());
    }
    void errorPageWithoutMessage_data()
    {
        QTest::addColumn<QString>("insuranceIP");
        QTest::addColumn<QString>("comID");
        QTest::addColumn<QString>("error");

        const QString refused = QStringLiteral("ERR_CONNECTION_REFUSED");
        const QString invalid = QStringLiteral("ERR_INVALID_URL");
        // The port is picked when the table is built, shortly before the row runs.
        QTest::newRow("server down") << "127.0.0.1" << QString::number(closedPort()) << refused;
        QTest::newRow("port not a number") << "127.0.0.1"
                                           << "80x" << invalid;
        // 70000 is above 65535, the highest port there is.
        QTest::newRow("port too large") << "127.0.0.1"
                                        << "70000" << invalid;
        QTest::newRow("host with a blank") << "my server"
                                           << "8099" << invalid;
        QTest::newRow("host empty") << ""
                                    << "8099" << invalid;
    }
    // A failed load has to end in the browser's error page, with the window still up and no
    // message box.
    void errorPageWithoutMessage()
    {
        QFETCH(QString, insuranceIP);
        QFETCH(QString, comID);
        QFETCH(QString, error);

        // Set up before the window exists, so that a box shown during construction would be
        // recorded too.
        MessageBoxRecorder recorder;
        // Port 0 is only a filler; both address fields are replaced by the row's values.
        common::ServerSettings settings = browsertest::settingsFor(0);
        settings.InsuranceIP = insuranceIP;
        settings.ComID = comID;
        TMain_Form form(settings);
        // Connected before the window is shown and the event loop runs, so the first loadFinished
        // is not missed.
        QSignalSpy finished(form.browser(), &QWebEngineView::loadFinished);
        form.show();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        // The browser's own error page names the error.
        QTRY_VERIFY(evalJs(form.browser(), "document.body ? document.body.innerText : ''")
                        .toString()
                        .contains(error));
        // Looked at only after the error page is up, when a message about the failure would have
        // had its chance to appear.
        QVERIFY(recorder.seen.isEmpty());
        QVERIFY(form.isVisible());
    }
};

BROWSER_TEST_MAIN(TestShellWindow)
#include "tst_shellwindow.moc"
