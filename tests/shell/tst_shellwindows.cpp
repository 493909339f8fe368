// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"

#include "HttpServer.h"

#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using browsertest::evalJs;
using shell::ShellWindow;
using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
// Drives the main window through real clicks, keys and scripts, and checks the windows its page
// opens and its full screen mode. For each row init() starts a new server and window, and
// cleanup() takes them down. Most tests follow one path: click() presses a button or link of this
// start page, waitForPopUp() returns the loaded pop-up, and scripts run on either side compare the
// two pages. The buttons keep the opened window in window.child, which lets the opener reach it
// later. Checks that depend on a window manager ask windowManagerRuns() first.
const QByteArray kStartPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>start</title>
<style>body{margin:0} button{display:block;width:200px;height:40px}</style></head><body>
<a id="blank" href="/VX590/next.html" target="_blank">next</a>
<button id="open" onclick="window.child = window.open('/VX590/next.html')">open</button>
<button id="sized" onclick="window.child = window.open('/VX590/next.html', 'claim',
 'width=420,height=300')">sized</button>
<button id="full" onclick="document.getElementById('video').requestFullscreen()">full</button>
<video id="video" width="160" height="90"></video>
<script>window.pageReady = true;</script>
</body></html>
)html";
// The title is what the pop-up's caption must become, and the paragraph's id lets the opener find
// text in this document.
const QByteArray kNextPage = "<!doctype html><html><head><title>下一页</title></head>"
                             "<body><p id='next'>next</p></body></html>";

// A window manager that follows the EWMH standard sets this property on the root window, and xprop
// then prints a line with "window id #". If the property is missing or xprop does not run, the
// answer is false and the checks that need a frame are relaxed.
bool windowManagerRuns()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    xprop.waitForFinished(10000);
    return xprop.readAllStandardOutput().contains("window id #");
}
} // namespace

// The shell's windows on a desktop: pop-ups a page opens, full screen.
class TestShellWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, not once per test function. The pages are registered first
    // because openShell() makes the server listen and loads the start page at once.
    void init()
    {
        m_server = std::make_unique<HttpServer>();
        m_server->serve("/VX590/", kStartPage);
        m_server->serve("/VX590/next.html", kNextPage);
        m_form = browsertest::openShell(*m_server);
        QVERIFY(m_form);
    }
    // The window goes before the server its pages come from. After popUpsCloseWithMainWindow the
    // window is already gone, and resetting the empty pointer does nothing.
    void cleanup()
    {
        m_form.reset();
        m_server.reset();
    }

    void newWindow_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("opener");
        QTest::addColumn<QSize>("size"); // empty: the shell's own

        // Browsers treat target _blank as noopener, so this pop-up has no window.opener, while
        // those from window.open() do.
        QTest::newRow("link with target _blank") << "blank" << false << QSize();
        QTest::newRow("window.open") << "open" << true << QSize();
        QTest::newRow("window.open with a size") << "sized" << true << QSize(420, 300);
    }
    void newWindow()
    {
        QFETCH(QString, element);
        QFETCH(bool, opener);
        QFETCH(QSize, size);

        click(m_form.get(), m_form->browser(), element);
        ShellWindow *popUp = waitForPopUp();
        QVERIFY(popUp);
        QVERIFY(popUp->isWindow());
        QCOMPARE(popUp->kind(), ShellWindow::Kind::PopUp);
        // One shared profile means that cookies and the session of the main page hold in the
        // pop-up as well.
        QVERIFY(popUp->browser()->page()->profile() == m_form->browser()->page()->profile());
        QTRY_COMPARE(popUp->windowTitle(), QStringLiteral("下一页"));
        QCOMPARE(evalJs(popUp->browser(), "window.opener !== null").toBool(), opener);
        // QSize() is -1 by -1 and so not valid; such rows leave the size unchecked.
        if (size.isValid())
            QTRY_COMPARE(popUp->size(), size);
        // The application page stays where it was, in its own window.
        QCOMPARE(m_form->browser()->url().path(), QStringLiteral("/VX590/"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Veradane"));
        // A single request shows that the address was loaded in the pop-up alone, and not a second
        // time by the opener or a reload.
        QCOMPARE(m_server->requestCount("/VX590/next.html"), 1);
    }
    void popUpWholeOnScreen_data()
    {
        QTest::addColumn<QString>("features");
        QTest::addColumn<QPoint>("kept"); // the page's position, when the pop-up keeps it

        // QPoint() is null and means that no fixed position is expected. A kept position of 0,0
        // could not be told from it.
        QTest::newRow("size only: centred") << "width=420,height=300" << QPoint();
        QTest::newRow("a place on the screen: kept")
            << "left=100,top=80,width=420,height=300" << QPoint(100, 80);
        QTest::newRow("a place off the screen: moved in")
            << "left=5000,top=5000,width=420,height=300" << QPoint();
        QTest::newRow("larger than the screen") << "width=5000,height=5000" << QPoint();
    }
    // A pop-up with the size and place its page asks for, its frame and title bar inside the
    // opener's screen.
    void popUpWholeOnScreen()
    {
        QFETCH(QString, features);
        QFETCH(QPoint, kept);

        // The trailing true gives the script a simple result in place of the window object that
        // window.open() returns.
        evalJs(
            m_form->browser(),
            QStringLiteral("window.open('/VX590/next.html', 'claim', '%1'); true").arg(features));
        ShellWindow *popUp = waitForPopUp();
        QVERIFY(popUp);
        const QRect available = m_form->screen()->availableGeometry();
        // The window manager's frame, when one runs, is there once the window is shown.
        QTRY_VERIFY(!windowManagerRuns() || popUp->frameGeometry() != popUp->geometry());
        QTRY_VERIFY2(available.contains(popUp->frameGeometry()),
                     qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                    .arg(popUp->frameGeometry().x())
                                    .arg(popUp->frameGeometry().y())
                                    .arg(popUp->frameGeometry().width())
                                    .arg(popUp->frameGeometry().height())));
        // geometry() leaves out the frame, so 100,80 is the corner of the page area; the title bar
        // lies above it.
        if (!kept.isNull())
            QCOMPARE(popUp->geometry().topLeft(), kept);
        // Only the first row starts with this text, as the others begin with left= or width=5000.
        // It is the one row that must be centred.
        if (features.startsWith(QLatin1String("width=420"))) {
            QCOMPARE(popUp->size(), QSize(420, 300));
            const QPoint off = popUp->frameGeometry().center() - available.center();
            // The horizontal and vertical offsets are added, so 1,-2 counts as 3 and passes. The
            // slack covers the rounding of whole-pixel centres.
            QVERIFY2(off.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        }
    }
    // Both pages come from the same origin, so each may reach into the other: the opener reads the
    // pop-up's text, the pop-up reads the opener's title and sets a variable there.
    void openerBothWays()
    {
        click(m_form.get(), m_form->browser(), QStringLiteral("open"));
        ShellWindow *popUp = waitForPopUp();
        QVERIFY(popUp);
        QCOMPARE(
            evalJs(m_form->browser(), "window.child.document.getElementById('next').textContent")
                .toString(),
            QStringLiteral("next"));
        QCOMPARE(evalJs(popUp->browser(), "window.opener.document.title").toString(),
                 QStringLiteral("start"));
        evalJs(popUp->browser(), "window.opener.fromPopUp = 42; true");
        QCOMPARE(evalJs(m_form->browser(), "window.fromPopUp").toInt(), 42);
    }
    void scriptClosesOnlyItsPopUp()
    {
        click(m_form.get(), m_form->browser(), QStringLiteral("open"));
        // The pointer turns null when the window is deleted, so the wait below asks for the
        // pop-up's destruction and not just for it to be hidden.
        QPointer<ShellWindow> popUp = waitForPopUp();
        QVERIFY(popUp);
        evalJs(popUp->browser(), "window.close(); true");
        QTRY_VERIFY(popUp.isNull());

        QSignalSpy closing(m_form->browser()->page(), &QWebEnginePage::windowCloseRequested);
        evalJs(m_form->browser(), "window.close(); true");
        // The page's last word on it marks the end of what the close could do.
        QCOMPARE(evalJs(m_form->browser(), "document.title").toString(), QStringLiteral("start"));
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->browser()->url().path(), QStringLiteral("/VX590/"));
    }
    void popUpsCloseWithMainWindow()
    {
        click(m_form.get(), m_form->browser(), QStringLiteral("open"));
        QPointer<ShellWindow> popUp = waitForPopUp();
        QVERIFY(popUp);
        m_form.reset();
        // No event loop runs after the reset, so the pop-ups must be destroyed together with the
        // main window; a deferred deletion would leave the pointer set here.
        QVERIFY(popUp.isNull());
    }
    void f11TogglesFullScreen()
    {
        // The page holds the focus, so F11 has to work even though the browser is the first to get
        // the key.
        m_form->browser()->setFocus();
        const QRect before = m_form->geometry();
        QTest::keyClick(m_form->windowHandle(), Qt::Key_F11);
        QTRY_VERIFY(m_form->isFullScreen());
        // A bare X server has no one to make the window fill the screen.
        if (windowManagerRuns())
            QTRY_COMPARE(m_form->geometry(), m_form->screen()->geometry());
        QTest::keyClick(m_form->windowHandle(), Qt::Key_F11);
        QTRY_VERIFY(!m_form->isFullScreen());
        // Only the size is compared, as the window manager may put the window back at a slightly
        // different place.
        QTRY_COMPARE(m_form->geometry().size(), before.size());
    }
    void videoFullScreen()
    {
        // requestFullscreen() needs a user gesture, which a real mouse click provides and a script
        // run through evalJs might not.
        click(m_form.get(), m_form->browser(), QStringLiteral("full"));
        QTRY_VERIFY(m_form->isFullScreen());
        QTRY_COMPARE(evalJs(m_form->browser(),
                            "document.fullscreenElement ? document.fullscreenElement.id : ''")
                         .toString(),
                     QStringLiteral("video"));
        QTRY_COMPARE(m_form->browser()->geometry(), m_form->rect());
        QTest::keyClick(m_form->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!m_form->isFullScreen());
        // Escape must end both sides: the window's full screen and the page's own idea of a full
        // screen element.
        QTRY_VERIFY(evalJs(m_form->browser(), "document.fullscreenElement === null").toBool());
    }

private:
    // A failed QVERIFY returns from this helper only; the row is marked as failed, but the calling
    // test goes on.
    void click(QWidget *window, QWebEngineView *view, const QString &id)
    {
        const QPoint at = browsertest::elementCentre(view, id);
        QVERIFY(!at.isNull());
        // The click is sent to the native window, so the point is moved from the view's
        // coordinates to the window's.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, view->mapTo(window, at));
    }
    // Expects exactly one pop-up and returns it once it is exposed and its page has loaded and
    // painted, or null when a step times out. The main window keeps ownership.
    ShellWindow *waitForPopUp()
    {
        if (!QTest::qWaitFor([&] { return m_form->popUps().size() == 1; }, 20000))
            return nullptr;
        ShellWindow *popUp = m_form->popUps().constFirst();
        if (!QTest::qWaitForWindowExposed(popUp) ||
            !browsertest::waitForPage(popUp->browser(), QStringLiteral("/VX590/next.html")))
            return nullptr;
        return popUp;
    }

    // Declared before the window, so it is destroyed after it, the same order as in cleanup().
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
};

BROWSER_TEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
