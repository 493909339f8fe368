// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"

#include "HttpServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <memory>

using browsertest::evalJs;
using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
const QByteArray kMiddlePage =
    "<!doctype html><html><body><input id=\"input\" value=\"abcd\"></body></html>";

// Text fields of every kind, and an element that is none, whose own handler takes every key.
const QByteArray kFieldsPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>fields</title></head><body>
<input id="input" value="abcd"><input id="empty" value="">
<textarea id="textarea">abcd</textarea>
<div id="editable" contenteditable="true">abcd</div>
<div id="guarded" tabindex="0">abcd</div>
<script>
window.keys = [];
document.addEventListener('keydown', function (e) { keys.push(e.key); }, true);
document.getElementById('guarded').addEventListener('keydown', function (e) { e.preventDefault(); });
window.marker = 'before';
</script>
</body></html>
)";
} // namespace

// Backspace, Alt+Left, Alt+Right and F5 as in the browser control students know, typed
// through the window as a keyboard would.
class TestBrowserNavigation : public QObject
{
    Q_OBJECT

private slots:
    // One server and window for every row; the server lives as long as CTest lets the run take.
    void initTestCase()
    {
        m_server = std::make_unique<HttpServer>(240);
        m_server->serve("/VX590/", browsertest::startPage());
        m_server->serve("/VX590/middle", kMiddlePage);
        m_server->serve("/VX590/fields", kFieldsPage);
        m_form = browsertest::openShell(*m_server);
        QVERIFY(m_form);
    }
    void init()
    {
        m_startFetches = m_server->requestCount("/VX590/");
        QVERIFY(browsertest::resetShell(m_form.get(), m_server->url(QStringLiteral("/VX590/"))));
    }
    void cleanupTestCase()
    {
        m_form.reset();
        m_server.reset();
    }

    void navigationKeys_data()
    {
        QTest::addColumn<bool>("fromMiddle");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("text"); // of the focused field, when the key stays
        QTest::addColumn<QString>("landsOn");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const int backspace = Qt::Key_Backspace;
        const int left = Qt::Key_Left;
        const int right = Qt::Key_Right;
        const int f5 = Qt::Key_F5;
        const QString middle = QStringLiteral("/VX590/middle");
        const QString fields = QStringLiteral("/VX590/fields");
        // clang-format off
        QTest::newRow("Backspace on the body")        << false << ""         << backspace << none << false << ""     << middle;
        QTest::newRow("Backspace in input")           << false << "input"    << backspace << none << true  << "abc"  << middle;
        QTest::newRow("Backspace in empty input")     << false << "empty"    << backspace << none << true  << ""     << middle;
        QTest::newRow("Backspace in textarea")        << false << "textarea" << backspace << none << true  << "abc"  << middle;
        QTest::newRow("Backspace in contenteditable") << false << "editable" << backspace << none << true  << "abc"  << middle;
        QTest::newRow("Backspace the page takes")     << false << "guarded"  << backspace << none << true  << "abcd" << middle;
        QTest::newRow("Alt+Left on the body")         << false << ""         << left      << alt  << false << ""     << middle;
        QTest::newRow("Alt+Left in input")            << false << "input"    << left      << alt  << false << ""     << middle;
        QTest::newRow("Alt+Left the page takes")      << false << "guarded"  << left      << alt  << true  << "abcd" << middle;
        QTest::newRow("Alt+Right on the body")        << true  << ""         << right     << alt  << false << ""     << fields;
        QTest::newRow("Alt+Right in input")           << true  << "input"    << right     << alt  << false << ""     << fields;
        QTest::newRow("F5 on the body")               << false << ""         << f5        << none << false << ""     << fields;
        QTest::newRow("F5 in input")                  << false << "input"    << f5        << none << false << ""     << fields;
        QTest::newRow("F5 the page takes")            << false << "guarded"  << f5        << none << true  << "abcd" << middle;
        // clang-format on
    }
    // History: start page, middle page, fields page. A key that navigates lands on landsOn in one
    // step. A key that stays leaves the focused field's text as given, and then Alt+Left goes back
    // one step only: had the key gone back as well, the browser would land on the start page.
    void navigationKeys()
    {
        QFETCH(bool, fromMiddle);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, stays);
        QFETCH(QString, text);
        QFETCH(QString, landsOn);

        QVERIFY(load(QStringLiteral("/VX590/middle")));
        QVERIFY(load(QStringLiteral("/VX590/fields")));
        if (fromMiddle) {
            QSignalSpy loaded(m_form->browser(), &QWebEngineView::loadFinished);
            m_form->browser()->triggerPageAction(QWebEnginePage::Back);
            QVERIFY(loaded.wait(20000));
            QCOMPARE(path(), QStringLiteral("/VX590/middle"));
        }
        QVERIFY(this->focus(focus));
        // Gone with the document: a page loaded anew has no such mark.
        QVERIFY(evalJs(m_form->browser(), QStringLiteral("window.marker = 'typed'")).isValid());
        const int fieldsRequests = m_server->requestCount("/VX590/fields");
        const int middleRequests = m_server->requestCount("/VX590/middle");

        QSignalSpy loaded(m_form->browser(), &QWebEngineView::loadFinished);
        press(key, modifiers);
        if (stays) {
            // A key the page always gets marks the end of what the first one did there.
            press(Qt::Key_F8);
            QVERIFY(QTest::qWaitFor([&] {
                return evalJs(m_form->browser(), QStringLiteral("keys.indexOf('F8') >= 0"))
                    .toBool();
            }));
            QCOMPARE(evalJs(m_form->browser(),
                            QStringLiteral("(function(){var e=document.activeElement;"
                                           "return e.value===undefined?e.textContent:e.value;})()"))
                         .toString(),
                     text);
            QCOMPARE(evalJs(m_form->browser(), QStringLiteral("window.marker")).toString(),
                     QStringLiteral("typed"));
            QCOMPARE(loaded.count(), 0);
            QVERIFY(this->focus(QString()));
            press(Qt::Key_Left, Qt::AltModifier);
        }
        QVERIFY(loaded.wait(20000));
        QVERIFY(loaded.constFirst().constFirst().toBool());
        QCOMPARE(path(), landsOn);
        QCOMPARE(evalJs(m_form->browser(), QStringLiteral("window.marker")).toString(),
                 landsOn == QLatin1String("/VX590/fields") ? QStringLiteral("before") : QString());
        // Each page is fetched anew (no-store): the server saw the one load and no other.
        QCOMPARE(m_server->requestCount("/VX590/fields") - fieldsRequests,
                 landsOn == QLatin1String("/VX590/fields") ? 1 : 0);
        QCOMPARE(m_server->requestCount("/VX590/middle") - middleRequests,
                 landsOn == QLatin1String("/VX590/middle") ? 1 : 0);
    }
    // On the first page there is nothing to go back or forward to: the keys leave it alone,
    // and F5 afterwards reloads that same page.
    void nothingWithoutHistory()
    {
        QVERIFY(focus(QString()));
        QSignalSpy loaded(m_form->browser(), &QWebEngineView::loadFinished);
        press(Qt::Key_Backspace);
        press(Qt::Key_Left, Qt::AltModifier);
        press(Qt::Key_Right, Qt::AltModifier);
        press(Qt::Key_F5);
        QVERIFY(loaded.wait(20000));
        QVERIFY(loaded.constFirst().constFirst().toBool());
        QCOMPARE(path(), QStringLiteral("/VX590/"));
        QCOMPARE(m_server->requestCount("/VX590/") - m_startFetches, 2);
        QCOMPARE(m_form->browser()->history()->count(), 1);
    }

private:
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_form->windowHandle(), Qt::Key(key), modifiers);
    }
    // Loaded as the browser loads a typed address, so that the entry counts for going back.
    bool load(const QString &path)
    {
        QSignalSpy loaded(m_form->browser(), &QWebEngineView::loadFinished);
        m_form->browser()->setUrl(m_server->url(path));
        // Keys reach the new document once it has painted.
        return loaded.wait(20000) && loaded.constFirst().constFirst().toBool() &&
               this->path() == path && browsertest::waitForPage(m_form->browser(), path);
    }
    // The element with the caret at the end of its text; an empty id leaves the focus on the body.
    bool focus(const QString &id)
    {
        return evalJs(m_form->browser(),
                      QStringLiteral("(function(){var e=document.getElementById('%1');"
                                     "if(!e){document.activeElement.blur();"
                                     "return document.activeElement===document.body;}"
                                     "e.focus();if(e.setSelectionRange){var n=e.value.length;"
                                     "e.setSelectionRange(n,n);}else if(e.isContentEditable){"
                                     "var r=document.createRange();"
                                     "r.selectNodeContents(e);r.collapse(false);"
                                     "getSelection().removeAllRanges();getSelection().addRange(r);}"
                                     "return document.activeElement===e;})()")
                          .arg(id))
            .toBool();
    }
    QString path() const { return m_form->browser()->url().path(); }

    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
    // The start page's fetches before init() loads it anew: a row counts as in a new window.
    int m_startFetches = 0;
};

BROWSER_TEST_MAIN(TestBrowserNavigation)
#include "tst_browsernavigation.moc"
