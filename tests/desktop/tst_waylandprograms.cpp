// SPDX-License-Identifier: Apache-2.0
#include "DesktopSupport.h"
#include "HttpServer.h"
#include "XScreen.h"
#include "webengine/SceneGraph.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace desktop;
using lessonscreen::Button;
using lessonscreen::near;

namespace {

// weston's first output, at the X display's origin (see cmake/with-weston.sh).
const QRect kOutput(0, 0, 1280, 1024);

// What weston says it renders with ("llvmpipe (LLVM 15.0.6, 256 bits)"); empty without GL.
QString westonRenderer()
{
    QFile log(qEnvironmentVariable("VERADANE_WESTON_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(QStringLiteral("GL renderer: ([^\\n]+)"));
    return line.match(QString::fromUtf8(log.readAll())).captured(1).trimmed();
}

bool softwareName(const QString &renderer)
{
    return renderer.contains(QLatin1String("llvmpipe")) ||
           renderer.contains(QLatin1String("softpipe")) ||
           renderer.contains(QLatin1String("swrast"));
}

bool waitForPixel(QPoint at, const QColor &colour)
{
    return QTest::qWaitFor([&] { return near(testsupport::screenPixel(at), colour); }, 30000);
}

} // namespace

// The installed programs as native Wayland clients of weston (its X11 back-end, nested in the
// test's Xvfb): weston's outputs are windows on that display, so its pixels show what weston
// shows, and xdotool there drives weston's seat.
class TestWaylandPrograms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("WAYLAND_DISPLAY"), "no Wayland compositor runs");
        QVERIFY2(!westonRenderer().isEmpty(), "weston's log names no GL renderer");
    }

    // The scene-graph choice asks the compositor's EGL, not an X display the client never
    // draws on: it agrees with what weston says it renders with.
    void sceneGraphAsksTheCompositor()
    {
        QCOMPARE(webengine::isSoftwareWaylandOpenGl(), softwareName(westonRenderer()));
    }

    void playerShowsMenuAndLesson()
    {
        InstalledPlayer player;
        QVERIFY(player.ready());
        QProcessEnvironment environment = nativeWayland();
        environment.insert(QStringLiteral("QSG_INFO"), QStringLiteral("1"));
        player.start(environment);
        const PlayerScreen screen(kOutput);
        QVERIFY(screen.menuShown());
        QVERIFY(screen.clickEntry());
        QVERIFY(screen.lessonShown(11));
        QVERIFY(screen.press(Button::Menu));
        QVERIFY(screen.menuShown());
        QVERIFY(screen.clickMenuQuit());
        QVERIFY(player.process().waitForFinished(20000));
        // A crash in Qt's Wayland plugin ends it with a signal (status 139 from a shell).
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);

        // QSG_INFO reports each scene graph; an OpenGL one also reports its context.
        const QString errors = player.errors();
        QVERIFY2(errors.contains(QLatin1String("qt.scenegraph.general")), qPrintable(errors));
        QCOMPARE(errors.contains(QLatin1String("qt.rhi.general: Created OpenGL context")),
                 !softwareName(westonRenderer()));
    }

    // The shell opens its start page on weston and takes a click there.
    void shellShowsItsStartPage()
    {
        testsupport::StandIn standIn;
        QVERIFY(standIn.isRunning());
        testsupport::HttpServer server;
        // The page turns green in an animation frame, once it listens for the click. It has
        // text: Chromium holds a new page's frames back until something contentful paints,
        // and drops clicks meanwhile.
        server.serve("/VX590/", R"(<!doctype html><html><head><meta charset="utf-8">
<style>html,body{margin:0;height:100%}</style>
<script>document.addEventListener('mousedown', function () {
  document.documentElement.style.background = '#9d3c5a';
});
requestAnimationFrame(function () { requestAnimationFrame(function () {
  document.documentElement.style.background = '#3c9d5a';
}); });</script></head><body><p style="margin:0">Veradane</p></body></html>)");
        QVERIFY(server.listen());
        testsupport::InstalledTree tree;
        QVERIFY(tree.copied());
        tree.writeConfig(testsupport::shellConfig(standIn.serverName(), QStringLiteral("secret"),
                                                  server.port()));

        QProcess shell;
        shell.setProcessEnvironment(nativeWayland());
        shell.setProcessChannelMode(QProcess::ForwardedChannels);
        shell.start(tree.program(QStringLiteral("VX590")), {});
        QVERIFY(shell.waitForStarted());
        // weston draws the pointer into its output: the page is looked at away from it. The
        // window maps before it is maximised; the click waits for the page to reach the
        // output's far corner, and so to be under the click.
        const QPoint probe(kOutput.center() / 2);
        const QPoint farCorner(kOutput.bottomRight() - QPoint(10, 10));
        const QColor page(0x3c, 0x9d, 0x5a);
        QVERIFY(waitForPixel(probe, page));
        QVERIFY(waitForPixel(farCorner, page));
        QVERIFY(testsupport::clickAt(kOutput.center()));
        QVERIFY(waitForPixel(probe, QColor(0x9d, 0x3c, 0x5a)));
        QCOMPARE(shell.state(), QProcess::Running);
        shell.terminate();
        QVERIFY(shell.waitForFinished(20000));
    }
};

QTEST_MAIN(TestWaylandPrograms)
#include "tst_waylandprograms.moc"
