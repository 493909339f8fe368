// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"

#include "HttpServer.h"

#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using browsertest::evalJs;
using shell::TMain_Form;
using testsupport::HttpServer;

// Keys typed into a text field of a real page, through the window as a keyboard would.
class TestBrowserKeys : public QObject
{
    Q_OBJECT

private slots:
    // One server and window for every row; the server lives as long as CTest lets the run take.
    void initTestCase()
    {
        m_server = std::make_unique<HttpServer>(180);
        m_server->serve("/VX590/", browsertest::startPage());
        m_server->serve("/VX590/submit", QByteArray("<html><body>sent</body></html>"));
        m_form = browsertest::openShell(*m_server);
        QVERIFY(m_form);
    }
    // Qt Test calls this before every data row, and a failure here keeps that row from running.
    // The rows share one window, so each depends on this reset.
    void init()
    {
        QVERIFY(browsertest::resetShell(m_form.get(), m_server->url(QStringLiteral("/VX590/"))));
    }
    void cleanupTestCase()
    {
        // The window goes first, so it never outlives the server its page comes from.
        m_form.reset();
        m_server.reset();
    }

    // toPage tells whether the key skips the window's shortcuts. The keypad's arrows and Delete
    // have the same key codes as the editing block and differ only in KeypadModifier, so the
    // modifier decides those rows; keypad Enter goes to the page all the same.
    void routing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("toPage");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << none << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << true;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << true;
        QTest::newRow("Right") << int(Qt::Key_Right) << none << true;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << true;
        QTest::newRow("keypad Left") << int(Qt::Key_Left) << keypad << false;
        QTest::newRow("keypad Right") << int(Qt::Key_Right) << keypad << false;
        QTest::newRow("keypad Delete") << int(Qt::Key_Delete) << keypad << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << false;
        QTest::newRow("Up") << int(Qt::Key_Up) << none << false;
        QTest::newRow("letter") << int(Qt::Key_X) << none << false;
    }
    // A window shortcut on the same key shows which way the key went: keys for the page
    // pass the shortcut map, every other key meets it as usual.
    void routing()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, toPage);

        // Also empties the page's key log, so the counts below start from zero.
        QVERIFY(focusField(QStringLiteral("first"), QStringLiteral("abc"), 1));
        // Carries the bare key without a modifier. The keypad rows rely on Qt matching it for a
        // keypad press as well.
        auto *shortcut = new QShortcut(QKeySequence(key), m_form.get());
        int fired = 0;
        connect(shortcut, &QShortcut::activated, this, [&] { ++fired; });

        press(key, modifiers);
        // The window is shared by all rows. A shortcut left behind would clash with the next one
        // on the same key, as with Left and keypad Left, and Qt reports such a clash as ambiguous
        // instead of activating either.
        delete shortcut;
        // A key the page always gets marks the end of what the first one caused.
        press(Qt::Key_F8);
        // Keys reach the page asynchronously but in order, so once F8 is logged the first key has
        // either arrived or will not come.
        QVERIFY(QTest::qWaitFor(
            [&] { return evalJs(m_form->browser(), "keys.indexOf('F8') >= 0").toBool(); }));

        // For Left the shortcut stays silent and the page logs two keys, Left and F8. For keypad
        // Left the shortcut fires once and the page logs F8 alone.
        QCOMPARE(fired, toPage ? 0 : 1);
        QCOMPARE(evalJs(m_form->browser(), "keys.length").toInt(), toPage ? 2 : 1);
    }
    void tabMovesFocus()
    {
        QVERIFY(focusField(QStringLiteral("first"), QString(), 0));
        press(Qt::Key_Tab);
        QTRY_COMPARE(evalJs(m_form->browser(), "document.activeElement.id").toString(),
                     QStringLiteral("second"));
        // Qt reports Shift+Tab as Key_Backtab, so both the key and the modifier are given.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(evalJs(m_form->browser(), "document.activeElement.id").toString(),
                     QStringLiteral("first"));
        // Shows that Tab moved the focus inside the page only: the browser's widget never lost it
        // to another widget of the window.
        QVERIFY(m_form->browser()->focusProxy()->hasFocus());
    }
    void enterSubmitsForm()
    {
        // Caret position 8 is the end of the eight characters in "claim 42".
        QVERIFY(focusField(QStringLiteral("second"), QStringLiteral("claim 42"), 8));
        // Rows before this one sent the form too.
        const int sent = m_server->requestCount("/VX590/submit");
        press(Qt::Key_Return);
        // Compares the growth since the count above, because the Return rows of routing may
        // already have submitted the form.
        QTRY_COMPARE(m_server->requestCount("/VX590/submit") - sent, 1);
        QCOMPARE(m_server->requests().constLast().method, QByteArray("POST"));
        // Form encoding writes the blank in "claim 42" as a plus sign.
        QVERIFY(m_server->requests().constLast().body.contains("second=claim+42"));
    }
    void editingKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("caret");

        // Traced on "abcd" with the caret at 0: two Rights move it to 2, Delete removes c and
        // leaves "abd", Left moves it to 1, Delete removes b. The result is "ad" with the caret at
        // 1.
        const QList<int> keys{Qt::Key_Right, Qt::Key_Right, Qt::Key_Delete, Qt::Key_Left,
                              Qt::Key_Delete};
        QTest::newRow("editing block")
            << keys << Qt::KeyboardModifiers(Qt::NoModifier) << QStringLiteral("ad") << 1;
        // Num Lock off: the keypad's arrows and Delete take the usual way and still edit.
        QTest::newRow("keypad") << keys << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                << QStringLiteral("ad") << 1;
        // Starts with the caret at 1, so Backspace removes the a and leaves "bcd" with the caret
        // at 0.
        QTest::newRow("backspace") << QList<int>{Qt::Key_Backspace} << Qt::KeyboardModifiers()
                                   << QStringLiteral("bcd") << 0;
    }
    void editingKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, value);
        QFETCH(int, caret);

        QVERIFY(
            focusField(QStringLiteral("first"), QStringLiteral("abcd"), keys.size() == 1 ? 1 : 0));
        for (int key : keys)
            press(key, modifiers);
        // Polls until the last edit has reached the page. The caret changes together with the
        // text, so it can be read once afterwards.
        QTRY_COMPARE(evalJs(m_form->browser(), "document.getElementById('first').value").toString(),
                     value);
        QCOMPARE(
            evalJs(m_form->browser(), "document.getElementById('first').selectionStart").toInt(),
            caret);
    }
    // Another window of the program, with the browser's filter installed: its keys keep
    // Qt's usual way, through the shortcut map and the focus chain.
    void keysOutsideBrowserUntouched()
    {
        QWidget other;
        // Created before the line edit, which puts it first in the focus chain, so Tab leads from
        // here to the edit. A plain widget is used for the Delete press because a focused
        // QLineEdit claims that key for itself before shortcuts see it.
        auto *plain = new QWidget(&other);
        // A QWidget takes no keyboard focus by default, so setFocus below would have no effect
        // without this policy.
        plain->setFocusPolicy(Qt::StrongFocus);
        plain->resize(100, 30);
        auto *edit = new QLineEdit(&other);
        edit->move(0, 40);
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Delete), &other);
        int fired = 0;
        connect(shortcut, &QShortcut::activated, this, [&] { ++fired; });
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        plain->setFocus();

        // Sent to the native window, not to the widget, so that it passes the shortcut map. The
        // window handle exists only once the window has been shown.
        QTest::keyClick(other.windowHandle(), Qt::Key_Delete);
        QCOMPARE(fired, 1);
        QTest::keyClick(other.windowHandle(), Qt::Key_Tab);
        QTRY_VERIFY(edit->hasFocus());
    }

private:
    // Sends to the QWindow as a keyboard would. A key sent straight to a widget would take a
    // different way through Qt and miss the routing these tests are about.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_form->windowHandle(), Qt::Key(key), modifiers);
    }
    // Sets text, focus and caret, then clears the key log, and returns true only if the field
    // really has the focus. id and value go into single-quoted script strings, so they must not
    // contain quotes or backslashes. An unknown id makes the script throw, which comes back as
    // false.
    bool focusField(const QString &id, const QString &value, int caret)
    {
        return evalJs(m_form->browser(),
                      QStringLiteral(
                          "(function(){var e=document.getElementById('%1');e.value='%2';"
                          "e.focus();e.setSelectionRange(%3,%3);keys.length=0;counts.keydown=0;"
                          "return document.activeElement===e;})()")
                          .arg(id, value)
                          .arg(caret))
            .toBool();
    }

    // Declared before the window, so even without cleanupTestCase the window is destroyed first.
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
};

BROWSER_TEST_MAIN(TestBrowserKeys)
#include "tst_browserkeys.moc"
