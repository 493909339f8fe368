// SPDX-License-Identifier: Apache-2.0
#include "TestSupport.h"
#include "XScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <cmath>

using namespace testsupport;

namespace {

// Counts the pixels in the area whose HSL lightness is above 200 of 255, so white label text
// counts and the stage's grey 0x99, lightness 153, does not. Both loops run to and including the
// last row and column, because QRect's bottom() and right() lie inside the rectangle. The area has
// to lie within the image.
int whitePixels(const QImage &image, const QRect &area)
{
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).lightness() > 200)
                ++white;
        }
    }
    return white;
}

} // namespace

// The installed VX590_Theory, run as a user runs it, against the TDS stand-in.
class TestInstalledPlayer : public QObject
{
    Q_OBJECT
private slots:
    void failingDatabaseEndsWithoutWindow_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("why"); // what standard error says after the server and port
        QTest::newRow("wrong password")
            << "wrong"
            << "TovrelDemo"
            << "result=18456" << QStringLiteral("登录被拒绝（18456），请检查用户名和密码");
        QTest::newRow("missing database")
            << "secret"
            << "NoSuchBase"
            << "result=4060" << QStringLiteral("没有数据库“NoSuchBase”（4060）");
    }
    void failingDatabaseEndsWithoutWindow()
    {
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, logged);
        QFETCH(QString, why);
        InstalledTree tree;
        QVERIFY(tree.copied());
        StandIn standIn;
        QVERIFY(standIn.isRunning());
        writeConfig(tree, standIn, password, database);

        QProcess program;
        // Standard output passes through to the test's own, while standard error stays with
        // QProcess to be read below.
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        program.start(tree.program(QStringLiteral("VX590_Theory")), {});
        QVERIFY(program.waitForStarted());
        // Waiting for the focus, not just for the box, matters because the Return below goes to
        // whichever window holds it.
        const QString box = waitForFocusedWindow(QStringLiteral("提示"), 30000);
        QVERIFY2(!box.isEmpty(), "no message box with the focus");
        // With a timeout of 0 this looks once: the box is already up, and no main window may stand
        // beside it.
        QVERIFY(waitForWindow(QStringLiteral("Veradane"), 0).isEmpty());
        QVERIFY(standIn.logLines().join('\n').contains(logged));

        QVERIFY(pressKeysToFocus(QStringLiteral("Return")));
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // The desktop's log says why the player did not start: the box's text, then where and
        // why with the driver's own words; no password.
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(stdErr.contains(QStringLiteral("请检查系统配置")), qPrintable(stdErr));
        // The two-argument arg() fills both places in one pass, so a percent sign in either text
        // is not taken for a place. Joining the parts also checks that the driver's words follow
        // the reason directly.
        QVERIFY2(
            stdErr.contains(QStringLiteral("数据库服务器 %1：%2").arg(standIn.serverName(), why) +
                            QStringLiteral("。驱动程序的原话：[FreeTDS]")),
            qPrintable(stdErr));
        QVERIFY(!stdErr.contains(password));
    }
    // The points are stage coordinates; stageToScreen turns them into screen pixels once a
    // screenshot has given the screen's size.
    void menuShowsAndQuits_data()
    {
        QTest::addColumn<QPointF>("quitButton");
        QTest::newRow("退出 below the entry") << QPointF(512, 572);
        QTest::newRow("退出 in the corner") << QPointF(954, 38);
    }
    void menuShowsAndQuits()
    {
        QFETCH(QPointF, quitButton);
        InstalledTree tree;
        QVERIFY(tree.copied());
        StandIn standIn;
        QVERIFY(standIn.isRunning());
        writeConfig(tree, standIn, QStringLiteral("secret"), QStringLiteral("TovrelDemo"));

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(tree.program(QStringLiteral("VX590_Theory")), {});
        QVERIFY(program.waitForStarted());
        const QString window = waitForWindow(QStringLiteral("Veradane"), 30000);
        QVERIFY2(!window.isEmpty(), "no main window");

        // Full screen, and the menu drawn: the grey stage with its labels on the buttons.
        const QString geometry = xdotoolOutput({QStringLiteral("getwindowgeometry"), window});
        QImage shot;
        QSize screen;
        QElapsedTimer timer;
        timer.start();
        bool menuShown = false;
        // The window can exist before its content is drawn, so a new screenshot is judged every
        // 250 ms for up to 30 s; a null one is skipped and tried again.
        while (!menuShown && timer.elapsed() < 30000) {
            QTest::qWait(250);
            shot = screenshot();
            screen = shot.size();
            if (shot.isNull())
                continue;
            const QPoint stage = stageToScreen({20, 400}, screen);
            const QPoint entry = stageToScreen({392, 440}, screen);
            const QPoint entryEnd = stageToScreen({632, 484}, screen);
            // The grey alone would also match a stage still without labels, hence the second
            // condition of more than 150 light pixels between stage points (392, 440) and (632,
            // 484).
            menuShown = shot.pixelColor(stage) == QColor(0x99, 0x99, 0x99) &&
                        whitePixels(shot, QRect(entry, entryEnd)) > 150;
        }
        QVERIFY2(menuShown, "the menu with its labels did not appear");
        // The geometry was asked for before the loop, the screen size comes from the last
        // screenshot; on a 1024 by 768 screen the text must hold "Geometry: 1024x768".
        QVERIFY2(geometry.contains(QStringLiteral("Position: 0,0")), qPrintable(geometry));
        QVERIFY2(geometry.contains(
                     QStringLiteral("Geometry: %1x%2").arg(screen.width()).arg(screen.height())),
                 qPrintable(geometry));

        clickAt(stageToScreen(quitButton, screen));
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

private:
    void writeConfig(InstalledTree &tree, const StandIn &standIn, const QString &password,
                     const QString &database)
    {
        tree.writeConfig(serverConfig(standIn.serverName(), password, database));
    }
};

// A core application is enough, as the windows belong to the started program and are reached from
// outside it.
QTEST_GUILESS_MAIN(TestInstalledPlayer)

#include "tst_installedplayer.moc"
