// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "HttpServer.h"

#include "shell/FindBar.h"
#include "shell/Main.h"
#include "shell/ShellPage.h"
#include "webengine/Sandbox.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace browsertest {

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

namespace {
// Whether the view's document has painted its first content.
bool hasPainted(QWebEngineView *view)
{
    return evalJs(view, QStringLiteral("performance.getEntriesByType('paint').some("
                                       "function(e){return e.name==='first-contentful-paint';})"))
        .toBool();
}

// Runs begin, then the event loop until the view finishes a load that ends accepts (true) or
// 20 s passed. An event loop rather than a poll, whose sleeps hold up Chromium's work here.
bool waitForLoad(QWebEngineView *view, const std::function<void()> &begin,
                 const std::function<bool(bool ok)> &ends)
{
    bool ended = false;
    QEventLoop loop;
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        if (ends(ok)) {
            ended = true;
            loop.quit();
        }
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (begin)
        begin();
    if (!ended)
        loop.exec();
    return ended;
}
} // namespace

bool resetShell(shell::ShellWindow *window, const QUrl &start)
{
    if (QApplication::activeModalWidget()) {
        qWarning("a dialog is still open");
        return false;
    }
    if (window->isFullScreen() || window->findBar()->isVisible()) {
        qWarning("the window is still in full screen or shows its find bar");
        return false;
    }
    qDeleteAll(window->popUps());
    QWebEngineView *view = window->browser();
    // A load a row started (a form sent, say) would otherwise end in the middle of the next
    // row. Chromium may have it under way before the page says it is loading.
    view->stop();
    if (view->page()->isLoading() &&
        !waitForLoad(view, nullptr, [&](bool) { return !view->page()->isLoading(); })) {
        qWarning("the page's last load did not end");
        return false;
    }
    // Only this load, not one a row started, on start's own address, at zoom 1 from the start.
    view->setZoomFactor(1.0);
    const bool loaded = waitForLoad(
        view, [&] { view->setUrl(start); }, [&](bool ok) { return ok && view->url() == start; });
    // Chromium drops the keys sent to a new document until it has painted.
    if (!loaded || !waitUntil([&] { return hasPainted(view); }, 20000)) {
        qWarning("the start page did not load and paint anew");
        return false;
    }
    view->history()->clear();
    if (view->history()->count() != 1) {
        qWarning("the history kept %d entries", int(view->history()->count()));
        return false;
    }
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        qWarning("the shell's window did not become active");
        return false;
    }
    view->setFocus();
    if (!waitUntil([&] { return view->focusProxy()->hasFocus(); })) {
        qWarning("the browser did not take the focus");
        return false;
    }
    return true;
}

void prepareEngine()
{
    webengine::applyChromiumSandboxRule();
    shell::registerUrlSchemes();
}

void prepareApplication(QApplication &app)
{
    app.setAttribute(Qt::AA_Use96Dpi, true);
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer look;
    bool looking = false; // a condition that asks the page waits in a loop of its own
    // A look every few milliseconds from inside the loop: the events between them run at once.
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (looking)
            return;
        looking = true;
        if (condition())
            loop.quit();
        looking = false;
    });
    look.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

QVariant evalJs(QWebEngineView *view, const QString &script)
{
    // The answer may come after the wait gave up; it then lands where nobody reads it.
    struct Answer
    {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    view->page()->runJavaScript(script, [answer, waiting](const QVariant &v) {
        answer->value = v;
        answer->done = true;
        if (waiting)
            waiting->quit();
    });
    if (!answer->done) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!answer->done)
        qWarning("no answer from the page to: %s", qPrintable(script));
    return answer->value;
}

bool waitForPage(QWebEngineView *view, const QString &path)
{
    // Not while a load is under way: the document it replaces would answer for the new one.
    const auto loaded = [&] {
        return view->url().path() == path && !view->page()->isLoading() &&
               evalJs(view, QStringLiteral("location.pathname === '%1' && "
                                           "document.readyState === 'complete'")
                                .arg(path))
                   .toBool() &&
               hasPainted(view);
    };
    if (loaded())
        return true;
    // Looked at again whenever a load ends, and now and then for the first paint after it.
    QEventLoop loop;
    bool done = false;
    bool looking = false; // evalJs waits in a loop of its own
    const auto look = [&] {
        if (done || looking)
            return;
        looking = true;
        if (loaded()) {
            done = true;
            loop.quit();
        }
        looking = false;
    };
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, look);
    QTimer paint;
    QObject::connect(&paint, &QTimer::timeout, &loop, look);
    paint.start(20);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return done;
}

QPoint elementCentre(QWebEngineView *view, const QString &id)
{
    const QVariantList r =
        evalJs(view, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                    ".getBoundingClientRect();return [r.left+r.width/2,"
                                    "r.top+r.height/2];})()")
                         .arg(id))
            .toList();
    if (r.size() != 2)
        return {};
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
                if (dialog && dialog->isVisible())
                    m_answer(dialog);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace browsertest
