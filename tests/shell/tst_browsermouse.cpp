// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/BrowserMessageFilter.h"
#include "shell/Main.h"

#include "HttpServer.h"

#include <QMenu>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using browsertest::evalJs;
using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
// Sends right clicks to the shell's window and checks which of them the page and the desktop get
// to see. Each row starts its own server and window in init(), which also finds the point to
// click, and cleanup() closes menus before it drops window and server. With the message filter in
// place the page must count no right-button event and no menu may open; with the filter removed
// both must show. A probe window outside the browser shows that the filter leaves other widgets
// alone.
enum class Click { Single, Double };

bool menuShown()
{
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](QWidget *w) { return qobject_cast<QMenu *>(w) && w->isVisible(); });
}

// A window outside the browser that records the mouse and context-menu events it gets.
class Probe : public QWidget
{
public:
    // Kept in order of arrival; event() adds to it and still passes the event on, so the widget
    // behaves as usual.
    QList<QEvent::Type> seen;

protected:
    bool event(QEvent *e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
            t == QEvent::MouseButtonDblClick || t == QEvent::ContextMenu)
            seen << t;
        return QWidget::event(e);
    }
};
} // namespace

Q_DECLARE_METATYPE(Click)

// Right clicks on a real page, through the window as a mouse would send them.
class TestBrowserMouse : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<HttpServer>();
        m_server->serve("/VX590/", browsertest::startPage());
        m_form = browsertest::openShell(*m_server);
        QVERIFY(m_form);
        // elementCentre() answers in the view's coordinates, but click() sends to the top-level
        // window, so the point is mapped into the window's own.
        m_area = m_form->browser()->mapTo(m_form.get(),
                                          browsertest::elementCentre(m_form->browser(), "area"));
        QVERIFY(!m_area.isNull());
    }
    void cleanup()
    {
        // An open menu is a top-level widget of its own, so it is closed here while the window
        // still exists and cannot be counted by menuShown() in the next row.
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *w : widgets) {
            if (qobject_cast<QMenu *>(w))
                w->close();
        }
        m_form.reset();
        m_server.reset();
    }

    void rightClickOnPage_data()
    {
        QTest::addColumn<Click>("kind");
        QTest::addColumn<bool>("filtered");

        QTest::newRow("click") << Click::Single << true;
        QTest::newRow("double click") << Click::Double << true;
        // Without the filter the same click opens the page's menu: the checks below can see one.
        QTest::newRow("click, no filter") << Click::Single << false;
    }
    void rightClickOnPage()
    {
        QFETCH(Click, kind);
        QFETCH(bool, filtered);

        // init() opens a new window for each row, so the removal does not carry over to a later
        // one.
        if (!filtered)
            qApp->removeEventFilter(m_form->messageFilter());
        click(Qt::RightButton, kind);
        if (!filtered) {
            QTRY_VERIFY(menuShown());
            QVERIFY(count("contextmenu") > 0);
            return;
        }
        // A left click afterwards reaches the page; once it is counted, the right click
        // would have been counted too.
        click(Qt::LeftButton);
        // The count is tried until the page has handled the click; the zeros below mean something
        // only after that.
        QTRY_COMPARE(count("mousedown"), 1);
        QCOMPARE(count("rightmousedown"), 0);
        QCOMPARE(count("rightmouseup"), 0);
        QCOMPARE(count("contextmenu"), 0);
        QVERIFY(!menuShown());
    }
    void rightClickOutsideBrowser()
    {
        Probe probe;
        probe.resize(200, 200);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QTest::mouseClick(probe.windowHandle(), Qt::RightButton, {}, QPoint(100, 100));
        QTRY_VERIFY(probe.seen.contains(QEvent::MouseButtonRelease));
        QVERIFY(probe.seen.contains(QEvent::MouseButtonPress));
        QVERIFY(probe.seen.contains(QEvent::ContextMenu));
    }

private:
    void click(Qt::MouseButton button, Click kind = Click::Single)
    {
        if (kind == Click::Double)
            QTest::mouseDClick(m_form->windowHandle(), button, {}, m_area);
        else
            QTest::mouseClick(m_form->windowHandle(), button, {}, m_area);
    }
    int count(const char *name)
    {
        // The name must be one of the counters the start page keeps in its counts object.
        return evalJs(m_form->browser(), QStringLiteral("counts.") + name).toInt();
    }

    // Declared before the window, so that the window is destroyed first and never outlives the
    // server it loads from.
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
    QPoint m_area;
};

BROWSER_TEST_MAIN(TestBrowserMouse)
#include "tst_browsermouse.moc"
