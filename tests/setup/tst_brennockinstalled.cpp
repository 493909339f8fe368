#include "TestSupport.h"

#include "common/IniFile.h"

#include <QProcess>
#include <QStringEncoder>
#include <QTest>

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
        const QString product = QStringLiteral("[Product]\r\nName=车险理赔实训\r\n");
        tree.writeConfig(QStringLiteral("[Server]\r\nServerName=.\r\nUserName=sa\r\n"
                                        "UserPassword=secret\r\nComID=8099\r\n") +
                         product);
        testsupport::TempFolder store;

        QProcess brennock;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), store.folder());
        brennock.setProcessEnvironment(env);
        brennock.setProcessChannelMode(QProcess::ForwardedChannels);
        brennock.start(tree.program(QStringLiteral("Brennock")), {});
        QVERIFY(brennock.waitForStarted());

        const QString dialog = window(QStringLiteral("设置数据库服务器"));
        QVERIFY(!dialog.isEmpty());
        // The focus starts on the server name; Tab five times reaches 测试.
        xdotool({"windowfocus", "--sync", dialog, "key", "ctrl+a", "type",
                 standIn.serverName()});
        xdotool({"key", "Tab", "Tab", "Tab", "Tab", "Tab", "space"});
        const QString box = window(QStringLiteral("提示"));
        QVERIFY(!box.isEmpty());
        QTRY_VERIFY(standIn.logLines().contains("login user=sa database=Master result=ok"));
        xdotool({"windowfocus", "--sync", box, "key", "Return"});

        // 正常图例 lies at 240,147 in the panel at 8,8.
        xdotool({"windowfocus", "--sync", dialog, "mousemove", "--window", dialog, "270", "160",
                 "click", "1"});
        const QString legend = window(QStringLiteral("图例"));
        QVERIFY(!legend.isEmpty());
        xdotool({"windowfocus", "--sync", legend, "key", "Escape"});
        QTRY_VERIFY(window(QStringLiteral("图例"), 0).isEmpty());

        // Back on the dialog, where 测试 still has the focus: Tab to 确定 and press it.
        xdotool({"windowfocus", "--sync", dialog, "key", "Tab", "space"});
        QVERIFY(brennock.waitForFinished(10000));
        QCOMPARE(brennock.exitCode(), 0);

        QStringEncoder gb("GB18030");
        const QString saved = QStringLiteral("[Server]\r\nServerName=%1\r\nUserName=sa\r\n"
                                             "UserPassword=secret\r\nComID=8099\r\n"
                                             "LPDataBase=CarInsuranceAdjustment\r\n"
                                             "InsuranceIP=127.0.0.1\r\n")
                                  .arg(standIn.serverName()) +
                              product;
        QCOMPARE(tree.readFile(QStringLiteral("config.ini")), QByteArray(gb.encode(saved)));
        common::IniFile registry(store.filePath(QStringLiteral("morvat/registry.ini")));
        QVERIFY(registry.load());
        QCOMPARE(registry.readString(QStringLiteral("SoftWare\\morvat\\Setup"),
                                     QStringLiteral("HostName"), QString()),
                 standIn.serverName());
    }

private:
    static void xdotool(const QStringList &arguments)
    {
        QByteArray output;
        if (testsupport::runProgram(QStringLiteral("xdotool"), arguments, 10000, &output) != 0)
            qWarning("xdotool %s: %s", qPrintable(arguments.join(' ')), output.constData());
    }

    // The id of the visible window with that title, waiting up to timeoutSeconds for it.
    static QString window(const QString &title, int timeoutSeconds = 20)
    {
        QByteArray output;
        QStringList arguments{"search", "--onlyvisible", "--name", "^" + title + "$"};
        if (timeoutSeconds > 0)
            arguments = QStringList{QString::number(timeoutSeconds), "xdotool", "search",
                                    "--sync"} +
                        arguments.mid(1);
        const QString program = timeoutSeconds > 0 ? "timeout" : "xdotool";
        testsupport::runProgram(program, arguments, (timeoutSeconds + 5) * 1000, &output);
        return QString::fromLatin1(output).split('\n', Qt::SkipEmptyParts).value(0).trimmed();
    }
};

QTEST_MAIN(TestBrennockInstalled)
#include "tst_brennockinstalled.moc"
