// SPDX-License-Identifier: Apache-2.0
#include "DesktopSupport.h"

#include <QProcess>
#include <QTest>

using namespace desktop;
using lessonscreen::Button;

namespace {

// The compositor's one output, at the X display's origin (cmake/with-weston.sh, with-sway.sh).
const QRect kOutput(0, 0, 1280, 1024);

bool underSway()
{
    return qEnvironmentVariableIsSet("SWAYSOCK");
}

} // namespace

// 最小化 on Wayland compositors, the installed player a native client: weston minimises and
// its switcher brings the lesson back; sway has no minimise, so there the button does nothing
// and the lesson plays on. Either way the lesson takes the next press.
class TestWaylandMinimise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("WAYLAND_DISPLAY"), "no Wayland compositor runs");
    }

    void minimiseOnlyWhereTheCompositorRestores()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start(nativeWayland());
        const PlayerScreen screen(kOutput);
        QVERIFY(screen.menuShown());
        QVERIFY(screen.clickEntry());
        QVERIFY(screen.lessonShown(11));
        QVERIFY(screen.press(Button::Minimise));
        if (!underSway()) {
            QVERIFY(screen.lessonGone(11));
            // weston's switcher, Super+Tab, shows the minimised window again, with its lesson.
            QVERIFY(pressKeys(QStringLiteral("super+Tab")));
            QVERIFY(screen.lessonShown(11));
        }
        QVERIFY(screen.press(Button::Next));
        QVERIFY(screen.lessonShown(12));
        QVERIFY(screen.press(Button::Quit));
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
    }
};

QTEST_MAIN(TestWaylandMinimise)
#include "tst_waylandminimise.moc"
