// SPDX-License-Identifier: Apache-2.0
#include "TestSupport.h"
#include "XScreen.h"

#include "common/IniFile.h"

#include <QProcess>
#include <QStringEncoder>
#include <QTest>

using testsupport::pressKeysToFocus;
using testsupport::waitForFocusedWindow;
using testsupport::waitForWindow;
using testsupport::xdotool;

namespace {
// The longest wait for a single window, in milliseconds. The first use also covers the start of
// the program, and a window that appears sooner ends the wait sooner.
const int kWindowWaitMs = 20000;
}

// The installed program, driven through the X server as an administrator would use it:
// test the login against the stand-in, open and close the legend, then save.
class TestBrennockInstalled : public QObject
{
    Q_OBJECT

private slots:
    void testLegendAndSave()
    {
        testsupport::StandIn standIn;
        QVERIFY(standIn.isRunning());
        testsupport::InstalledTree tree;
        QVERIFY(tree.copied());
        // Kept apart from the [Server] section because the same text is expected again at the end:
        // saving must leave this section as it was. Its Chinese name also makes the encoding of
        // the saved file count.
        const QString product = QStringLiteral("[Product]\r\nName=车险理赔实训\r\n");
        tree.writeConfig(QStringLiteral("[Server]\r\nServerName=.\r\nUserName=sa\r\n"
                                        "UserPassword=secret\r\nComID=8099\r\n") +
                         product);
        testsupport::TempFolder store;

        QProcess brennock;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Goes into the child's environment alone, so the settings the program writes on saving
        // land in the temporary store, where the end of the test reads them back.
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), store.folder());
        brennock.setProcessEnvironment(env);
        brennock.setProcessChannelMode(QProcess::ForwardedChannels);
        brennock.start(tree.program(QStringLiteral("Brennock")), {});
        QVERIFY(brennock.waitForStarted());

        const QString dialog = waitForWindow(QStringLiteral("设置数据库服务器"), kWindowWaitMs);
        QVERIFY(!dialog.isEmpty());
        // The focus starts on the server name; Tab five times reaches 测试.
        QCOMPARE(waitForFocusedWindow(QStringLiteral("设置数据库服务器"), kWindowWaitMs), dialog);
        // The field starts with the dot from config.ini; selecting everything first makes the
        // typed name replace it instead of being added to it.
        xdotool({"key", "ctrl+a", "type", standIn.serverName()});
        // User name and password are passed over untouched, so the login uses sa and secret from
        // config.ini.
        xdotool({"key", "Tab", "Tab", "Tab", "Tab", "Tab", "space"});
        QVERIFY(!waitForFocusedWindow(QStringLiteral("提示"), kWindowWaitMs).isEmpty());
        // Polled, because the message box and the log line come from different ends of the
        // connection and need not be visible at the same moment.
        QTRY_VERIFY(standIn.logLines().contains("login user=sa database=Master result=ok"));
        QVERIFY(pressKeysToFocus(QStringLiteral("Return")));

        // 正常图例 lies at 240,147 in the panel at 8,8.
        xdotool({"windowfocus", "--sync", dialog, "mousemove", "--window", dialog, "270", "160",
                 "click", "1"});
        QVERIFY(!waitForFocusedWindow(QStringLiteral("图例"), kWindowWaitMs).isEmpty());
        QVERIFY(pressKeysToFocus(QStringLiteral("Escape")));
        // A wait of 0 looks for the window once; the repetition comes from QTRY_VERIFY, which
        // tries again until the legend is gone.
        QTRY_VERIFY(waitForWindow(QStringLiteral("图例"), 0).isEmpty());

        // Back on the dialog, where 测试 still has the focus: Tab to 确定 and press it.
        xdotool({"windowfocus", "--sync", dialog, "key", "Tab", "space"});
        // The files are read after the process has ended, so what is compared below is its
        // finished output.
        QVERIFY(brennock.waitForFinished(10000));
        QCOMPARE(brennock.exitCode(), 0);

        QStringEncoder gb("GB18030");
        // Against the file written at the start, the dot has become the typed server name and two
        // keys, LPDataBase and InsuranceIP, have joined the section; the other values and their
        // order stay.
        const QString saved = QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=sa\r\n"
                                             "UserPassword=secret\r\nComID=8099\r\n"
                                             "LPDataBase=CarInsuranceAdjustment\r\n"
                                             "InsuranceIP=127.0.0.1\r\n")
                                  .arg(standIn.serverName()) +
                              product;
        // Compared as bytes, which pins the GB18030 encoding, the CRLF line ends and the order of
        // the keys together.
        QCOMPARE(tree.readFile(QStringLiteral("config.ini")), QByteArray(gb.encode(saved)));
        common::IniFile registry(store.filePath(QStringLiteral("morvat/registry.ini")));
        QVERIFY(registry.load());
        QCOMPARE(registry.readString(QStringLiteral("SoftWare\\morvat\\Setup"),
                                     QStringLiteral("HostName"), QString()),
                 standIn.serverName());
    }
};

QTEST_MAIN(TestBrennockInstalled)
#include "tst_brennockinstalled.moc"
