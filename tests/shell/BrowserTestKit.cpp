/*
 * Lets tests drive a real shell window against a local web server. openShell starts the server,
 * shows the window and returns it once it is active and the start page has loaded; the page's
 * counters then tell a test which events arrived. evalJs turns the engine's asynchronous answer
 * into a plain return value, and waitForPage and elementCentre are built on it. prepareEngine
 * belongs before the QApplication is created, prepareApplication after it. ModalAnswerer watches
 * the whole application and answers modal dialogs while the test's own code is blocked by them.
 */
#include "BrowserTestKit.h"

#include "HttpServer.h"

#include "common/gui/StartUp.h"
#include "shell/Main.h"
#include "shell/ShellPage.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace browsertest {

// The listeners are registered for the capture phase, so they count an event before the target
// element handles it.
QByteArray startPage()
{
    return R"(<!doctype html>
<html><head><meta charset="utf-8"><title>start</title>
<style>body{margin:0} input{display:block;margin:10px;width:300px} #area{width:600px;height:300px;background:#eee}</style>
</head><body>
<form id="form" action="/VX590/submit" method="post">
<input id="first" name="first" value=""><input id="second" name="second" value="">
<input id="send" type="submit" value="send">
</form>
<div id="area">area</div>
<script>
window.counts = {keydown: 0, mousedown: 0, rightmousedown: 0, rightmouseup: 0, contextmenu: 0};
window.keys = [];
document.addEventListener('keydown', function (e) { counts.keydown++; keys.push(e.key); }, true);
document.addEventListener('mousedown', function (e) { counts.mousedown++; if (e.button === 2) counts.rightmousedown++; }, true);
document.addEventListener('mouseup', function (e) { if (e.button === 2) counts.rightmouseup++; }, true);
document.addEventListener('contextmenu', function () { counts.contextmenu++; }, true);
window.pageReady = true;
</script>
</body></html>
)";
}

common::ServerSettings settingsFor(quint16 port, const QString &productName)
{
    common::ServerSettings s;
    s.InsuranceIP = QStringLiteral("127.0.0.1");
    s.ComID = QString::number(port);
    s.ProductName = productName;
    return s;
}

std::unique_ptr<shell::TMain_Form> openShell(testsupport::HttpServer &server)
{
    // Listening comes first because the port goes into the window's settings. Each failure returns
    // null after a warning, so callers have to check the result.
    if (!server.listen()) {
        qWarning("the test's web server does not listen");
        return nullptr;
    }
    auto form = std::make_unique<shell::TMain_Form>(settingsFor(server.port()));
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) {
        qWarning("the shell's window did not become active");
        return nullptr;
    }
    if (!waitForPage(form->browser(), QStringLiteral("/VX590/"))) {
        qWarning("the start page did not load");
        return nullptr;
    }
    return form;
}

void prepareEngine()
{
    gui::applyChromiumSandboxRule();
    shell::registerUrlSchemes();
}

void prepareApplication(QApplication &app)
{
    app.setAttribute(Qt::AA_Use96Dpi, true);
}

QVariant evalJs(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    // Waiting runs the event loop, so timers and window events are handled during this call.
    // Without an answer the result stays an invalid QVariant, which converts to false, 0 or an
    // empty list.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("no answer from the page to: %s", qPrintable(script));
    return result;
}

bool waitForPage(QWebEngineView *view, const QString &path)
{
    return QTest::qWaitFor(
        [&] {
            // The view's URL is compared first, which spares a script call while another page is
            // showing.
            return view->url().path() == path &&
                   evalJs(view, QStringLiteral("location.pathname === '%1' && "
                                               "document.readyState === 'complete'")
                                    .arg(path))
                       .toBool();
        },
        20000);
}

QPoint elementCentre(QWebEngineView *view, const QString &id)
{
    const QVariantList r =
        evalJs(view, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                    ".getBoundingClientRect();return [r.left+r.width/2,"
                                    "r.top+r.height/2];})()")
                         .arg(id))
            .toList();
    // An unknown id makes the script throw, so no list arrives and the result is the point (0, 0).
    if (r.size() != 2)
        return {};
    // The page measures in CSS pixels, the view in widget pixels. A field at left 10 with width
    // 300 has its centre at 160, which is 200 in the view at zoom 1.25.
    const qreal zoom = view->zoomFactor();
    return QPoint(qRound(r.at(0).toDouble() * zoom), qRound(r.at(1).toDouble() * zoom));
}

ModalAnswerer::ModalAnswerer(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
{
    qApp->installEventFilter(this);
}

ModalAnswerer::~ModalAnswerer()
{
    qApp->removeEventFilter(this);
}

bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal()) {
            seen << QString::fromLatin1(widget->metaObject()->className());
            // Once the dialog is up and its loop runs.
            QTimer::singleShot(0, this, [this, dialog = QPointer<QWidget>(widget)] {
                // The dialog may be closed or deleted before the timer fires; the QPointer is then
                // null and no answer is given, though its class name stays in seen.
                if (dialog && dialog->isVisible())
                    m_answer(dialog);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace browsertest
