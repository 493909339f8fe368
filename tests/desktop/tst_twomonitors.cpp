// SPDX-License-Identifier: Apache-2.0
#include "DesktopSupport.h"
#include "XScreen.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

using namespace desktop;
using lessonscreen::Button;

namespace {

// weston's shell fills an output with no client on it with this colour (cmake/with-weston.sh).
const QColor kWestonBackground(0x20, 0x40, 0x60);

bool besideWeston()
{
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// weston's output n, a window on the X display the test looks at; its name is only in
// _NET_WM_NAME, which xdotool does not search.
QRect westonOutput(int n)
{
    const QString name = QStringLiteral("\"Weston Compositor - screen%1\"").arg(n);
    const QStringList windows =
        testsupport::xdotoolOutput(
            {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^weston")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &window : windows) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")});
        if (xprop.waitForFinished(10000) &&
            xprop.readAllStandardOutput().trimmed().endsWith(name.toUtf8()))
            return windowGeometry(window);
    }
    return {};
}

bool uniform(const QImage &shot, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shot.pixelColor(x, y) != colour)
                return false;
        }
    }
    return true;
}

// The visible X windows of the process (the root, which a search can yield, left out).
QStringList visibleWindowsOf(qint64 pid)
{
    const QString root =
        testsupport::xdotoolOutput({QStringLiteral("search"), QStringLiteral("--maxdepth"),
                                    QStringLiteral("0"), QStringLiteral("--name"), QString()});
    QStringList ids =
        testsupport::xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"), QString::number(pid),
                                    QStringLiteral("--name"), QString()})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ids.removeAll(root);
    return ids;
}

} // namespace

// The installed player on a desktop of two screens side by side, the left one primary: on X,
// an Xvfb split into two RandR monitors (with and without a window manager), and beside
// weston with two outputs, a native Wayland client. The player covers the primary screen, and
// the other one shows what it showed before the player started, whatever the player shows.
class TestTwoMonitors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (besideWeston()) {
            m_primary = westonOutput(0);
            m_second = westonOutput(1);
        } else {
            const QList<QScreen *> screens = QGuiApplication::screens();
            QCOMPARE(screens.size(), 2);
            m_primary = QGuiApplication::primaryScreen()->geometry();
            for (const QScreen *screen : screens) {
                if (screen != QGuiApplication::primaryScreen())
                    m_second = screen->geometry();
            }
        }
        QCOMPARE(m_primary, QRect(0, 0, 1280, 1024));
        QCOMPARE(m_second, QRect(1280, 0, 1280, 1024));
        // weston draws its pointer into the output it is on; it stays on the primary one.
        QVERIFY(testsupport::xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("10")}));
    }

    void onlyThePrimaryScreen()
    {
        // weston's outputs fade in when it starts: the second one is looked at once it is
        // its background only.
        if (besideWeston()) {
            QVERIFY(QTest::qWaitFor(
                [&] { return uniform(testsupport::screenshot(), m_second, kWestonBackground); },
                30000));
        }
        m_before = testsupport::screenshot();
        QVERIFY(!m_before.isNull());

        InstalledPlayer player;
        QVERIFY(player.ready());
        player.start(besideWeston() ? nativeWayland() : QProcessEnvironment::systemEnvironment());
        const qint64 pid = player.process().processId();
        const PlayerScreen screen(m_primary);
        QString fault;
        QVERIFY(screen.menuShown());
        QVERIFY2((fault = onTheSecond(pid)).isEmpty(),
                 qPrintable(QStringLiteral("on the menu: ") + fault));
        QVERIFY(screen.clickEntry());
        QVERIFY(screen.lessonShown(11));
        QVERIFY2((fault = onTheSecond(pid)).isEmpty(),
                 qPrintable(QStringLiteral("in a lesson: ") + fault));
        QVERIFY(screen.press(Button::Next));
        QVERIFY(screen.lessonShown(12));
        QVERIFY2((fault = onTheSecond(pid)).isEmpty(),
                 qPrintable(QStringLiteral("in the next lesson: ") + fault));
        // Back on the menu, over the lesson players prepared meanwhile.
        QVERIFY(screen.press(Button::Menu));
        QVERIFY(screen.menuShown());
        QVERIFY2((fault = onTheSecond(pid)).isEmpty(),
                 qPrintable(QStringLiteral("on the menu again: ") + fault));
        QVERIFY(screen.clickMenuQuit());
        QVERIFY(player.process().waitForFinished(20000));
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
    }

private:
    // What of the player the second screen shows, or on X a window of it that lies there;
    // empty when nothing does.
    QString onTheSecond(qint64 pid) const
    {
        const int differing = differingPixels(m_before, testsupport::screenshot(), m_second);
        if (differing)
            return QStringLiteral("%1 pixels of the second screen changed").arg(differing);
        if (besideWeston())
            return {};
        // On X the player's windows are there to be looked at: none on the second screen (Qt
        // keeps a 1 x 1 one of its own off the screen), and one covering the primary one.
        bool covered = false;
        for (const QString &window : visibleWindowsOf(pid)) {
            const QRect geometry = windowGeometry(window);
            if (geometry.intersects(m_second))
                return QStringLiteral("window %1 lies at %2,%3 %4x%5")
                    .arg(window)
                    .arg(geometry.x())
                    .arg(geometry.y())
                    .arg(geometry.width())
                    .arg(geometry.height());
            covered = covered || geometry == m_primary;
        }
        if (!covered)
            return QStringLiteral("no window covers the primary screen");
        return {};
    }

    QRect m_primary;
    QRect m_second;
    QImage m_before;
};

QTEST_MAIN(TestTwoMonitors)
#include "tst_twomonitors.moc"
