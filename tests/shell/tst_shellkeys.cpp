// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/FindBar.h"
#include "shell/Main.h"

#include "HttpServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <QWheelEvent>

#include <memory>

using browsertest::evalJs;
using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
// Sends key and wheel events to a shell window and checks what they do to zoom, find bar and
// loading, and that the page can keep a key for itself. Before a test, init starts a new local
// server and window and waits for keyboard focus in the web view; cleanup takes both down again.
// Keys go through press to the native window, and results are read from the widgets and, through
// evalJs, from the page. The served script logs keydowns in keys and cancels the one named in
// taken, which lets pageKeepsItsKeys tell that a key reached the page first.
struct Key
{
    int key;
    Qt::KeyboardModifiers modifiers;
};
using Keys = QList<Key>;

// The listener puts "Ctrl+" before e.key, so Ctrl+F without Shift is logged as "Ctrl+f"; names put
// in taken must be spelled that way. The three paragraphs give the find test its total of 3.
const QByteArray kPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>keys</title></head><body>
<p>claim one</p><p>claim two</p><p>claim three</p>
<script>
window.keys = [];
window.taken = '';
document.addEventListener('keydown', function (e) {
  keys.push((e.ctrlKey ? 'Ctrl+' : '') + e.key);
  if (taken && taken === (e.ctrlKey ? 'Ctrl+' : '') + e.key) e.preventDefault();
});
window.pageReady = true;
</script></body></html>
)html";
} // namespace

// QTest passes column values through QVariant, so the list needs a metatype. The macro specialises
// a Qt template and has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Keys)

// The browser keys a student knows: zoom, find, full screen, stop; the page's keys first.
class TestShellKeys : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<HttpServer>();
        m_server->serve("/VX590/", kPage);
        HttpServer::Response slow;
        slow.body = "<!doctype html><html><body><p>loading";
        // Half the body, so the response stays incomplete and escStopsLoading finds the load still
        // running.
        slow.sentBytes = slow.body.size() / 2;
        m_server->serve("/VX590/slow.html", slow);
        m_form = browsertest::openShell(*m_server);
        QVERIFY(m_form);
        m_form->browser()->setFocus();
        // Focus arrives asynchronously, and it is the view's focus proxy that takes the keys; a
        // key pressed earlier could miss the page.
        QVERIFY(QTest::qWaitFor([&] { return m_form->browser()->focusProxy()->hasFocus(); }));
    }
    void cleanup()
    {
        // The window goes before the server its page was loaded from.
        m_form.reset();
        m_server.reset();
    }

    void zoom_data()
    {
        QTest::addColumn<int>("wheelSteps"); // Ctrl+wheel first, up
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<qreal>("zoom");

        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
        QTest::newRow("Ctrl+Plus") << 0 << Keys{{Qt::Key_Plus, ctrl | Qt::ShiftModifier}} << 1.1;
        // Two presses tell a list of levels from a fixed step: 1.0 goes to 1.1, then to 1.25 and
        // not to 1.2.
        QTest::newRow("Ctrl+= twice")
            << 0 << Keys{{Qt::Key_Equal, ctrl}, {Qt::Key_Equal, ctrl}} << 1.25;
        QTest::newRow("Ctrl+Minus") << 0 << Keys{{Qt::Key_Minus, ctrl}} << 0.9;
        QTest::newRow("keypad plus") << 0 << Keys{{Qt::Key_Plus, keypad}} << 1.1;
        // The plus moves the zoom to 1.1 first, so that the reset has something to undo.
        QTest::newRow("Ctrl+0") << 0 << Keys{{Qt::Key_Plus, ctrl}, {Qt::Key_0, ctrl}} << 1.0;
        QTest::newRow("Ctrl+0 after Ctrl+wheel") << 2 << Keys{{Qt::Key_0, ctrl}} << 1.0;
        // -1.0 is a marker, not a zoom: the result depends on where the wheel leaves the page, so
        // zoom() works it out.
        QTest::newRow("Ctrl+Plus after Ctrl+wheel") << 1 << Keys{{Qt::Key_Plus, ctrl}} << -1.0;
    }
    void zoom()
    {
        QFETCH(int, wheelSteps);
        QFETCH(Keys, keys);
        QFETCH(qreal, zoom);

        qreal wheeled = 1.0;
        if (wheelSteps > 0) {
            QWidget *target = m_form->browser()->focusProxy();
            const QPointF at(100, 100);
            for (int i = 0; i < wheelSteps; ++i) {
                // An angle delta of 120 is one wheel notch, and positive is up. The event goes
                // straight to the focus proxy, the widget that takes input for the page.
                QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(target, &wheel);
            }
            QTRY_VERIFY(pageZoom() > 1.0);
            wheeled = m_form->browser()->zoomFactor();
            // pageZoom() is rounded to two decimals, so the view's factor is rounded the same way
            // before they are compared.
            QCOMPARE(pageZoom(), qRound(wheeled * 100) / 100.0);
        }
        for (const Key &key : keys)
            press(key.key, key.modifiers);
        // Negative: the level above the wheel's.
        const qreal expected = zoom > 0 ? zoom : (wheeled < 1.25 ? 1.25 : 1.5);
        // After a wheel level of 1.2, say, 1.25 is expected; from 1.25 on it is 1.5. The view's
        // factor is checked first, then that the page's layout has followed it.
        QTRY_COMPARE(m_form->browser()->zoomFactor(), expected);
        QTRY_COMPARE(pageZoom(), expected);
    }
    void findBar()
    {
        shell::FindBar *bar = m_form->findBar();
        QVERIFY(!bar->isVisible());
        press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(bar->isVisible());
        QTRY_VERIFY(bar->field()->hasFocus());
        // The spy is set up before typing, but the first result is awaited through the status
        // text; the loop below is what uses the spy.
        QSignalSpy searched(bar, &shell::FindBar::searched);
        QTest::keyClicks(bar->field(), QStringLiteral("claim"));
        QTRY_COMPARE(bar->status(), QStringLiteral("第 1 项，共 3 项"));
        const struct
        {
            Qt::KeyboardModifiers modifiers;
            QString status;
        } steps[] = {{Qt::NoModifier, QStringLiteral("第 2 项，共 3 项")},
                     {Qt::NoModifier, QStringLiteral("第 3 项，共 3 项")},
                     {Qt::ShiftModifier, QStringLiteral("第 2 项，共 3 项")}};
        // Return steps forward and Shift+Return back, so the position goes 1, 2, 3, 2. The status
        // is read after the searched signal because results come back asynchronously.
        for (const auto &step : steps) {
            searched.clear();
            QTest::keyClick(bar->field(), Qt::Key_Return, step.modifiers);
            QVERIFY(searched.wait(10000));
            QCOMPARE(bar->status(), step.status);
        }
        // The field now holds "claimx", which the page does not contain.
        QTest::keyClicks(bar->field(), QStringLiteral("x"));
        QTRY_COMPARE(bar->status(), QStringLiteral("无匹配结果"));
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        // The bar must be hidden as soon as the key click returns, while the focus may take a
        // moment to return to the page.
        QVERIFY(!bar->isVisible());
        QTRY_VERIFY(m_form->browser()->focusProxy()->hasFocus());
    }
    void escStopsLoading()
    {
        QSignalSpy started(m_form->browser(), &QWebEngineView::loadStarted);
        QSignalSpy finished(m_form->browser(), &QWebEngineView::loadFinished);
        m_form->browser()->setUrl(m_server->url(QStringLiteral("/VX590/slow.html")));
        QVERIFY(started.wait(10000));
        // Once the server has counted the request, Escape is sure to meet a load that is under
        // way.
        QTRY_COMPARE(m_server->requestCount("/VX590/slow.html"), 1);
        QCOMPARE(finished.size(), 0);
        press(Qt::Key_Escape);
        QVERIFY(finished.wait(10000));
        // loadFinished carries false for a load that was stopped.
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
    }
    void pageKeepsItsKeys_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        // The key is cast to int because QFETCH needs the column's exact type.
        QTest::newRow("Ctrl+F") << "Ctrl+f" << int(Qt::Key_F) << ctrl;
        QTest::newRow("Ctrl+Minus") << "Ctrl+-" << int(Qt::Key_Minus) << ctrl;
        QTest::newRow("Ctrl+0") << "Ctrl+0" << int(Qt::Key_0) << ctrl;
        QTest::newRow("F11") << "F11" << int(Qt::Key_F11) << Qt::KeyboardModifiers();
    }
    // A page that takes a key for itself keeps it: the shell does nothing with it.
    void pageKeepsItsKeys()
    {
        QFETCH(QString, taken);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);

        // The zoom starts away from 1.0, or a Ctrl+0 that the shell handled would leave no trace.
        m_form->browser()->setZoomFactor(1.25);
        QTRY_COMPARE(pageZoom(), 1.25);
        evalJs(m_form->browser(),
               QStringLiteral("window.taken = '%1'; keys.length = 0; true").arg(taken));
        press(key, modifiers);
        // A key the page does not take marks the end of what the first one caused.
        press(Qt::Key_F8);
        QTRY_VERIFY(evalJs(m_form->browser(), "keys.indexOf('F8') >= 0").toBool());
        // Shows that the key did reach the page; without this, a lost key would pass the checks
        // below.
        QVERIFY(evalJs(m_form->browser(), "keys.indexOf(taken) >= 0").toBool());
        QVERIFY(!m_form->findBar()->isVisible());
        QVERIFY(!m_form->isFullScreen());
        QCOMPARE(m_form->browser()->zoomFactor(), 1.25);
    }

private:
    // Sending to the window rather than a widget lets Qt route the key to whatever has focus, so
    // the page gets it only while the web view is focused.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_form->windowHandle(), Qt::Key(key), modifiers);
    }
    // The zoom as the page lays itself out: CSS pixels per device pixel.
    qreal pageZoom()
    {
        // Rounding removes float noise: 1.10000002 becomes 110, then 1.1. The result equals the
        // zoom factor on a screen whose own scale is 1.
        return qRound(evalJs(m_form->browser(), "window.devicePixelRatio").toDouble() * 100) /
               100.0;
    }

    // Declared before the form, so that it also outlives the form if the members are destroyed
    // without cleanup.
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
};

BROWSER_TEST_MAIN(TestShellKeys)
#include "tst_shellkeys.moc"
