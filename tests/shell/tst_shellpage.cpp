// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"

#include "HttpServer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

using browsertest::evalJs;
using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
// Answers the page's modal dialogs the way a user would: confirms whose text starts
// with "yes" are OK'd, others cancelled; prompts get promptAnswer.
class DialogAnswerer : public QObject
{
public:
    // A dialog that blocks its caller still runs an event loop, and the timer fires there. That is
    // how a dialog gets answered while the page's script waits for it.
    explicit DialogAnswerer(QString promptAnswer) : m_promptAnswer(std::move(promptAnswer))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_timer.start(20);
    }
    // Dialog texts in the order they appeared. Alerts and confirms both get "box:", prompts get
    // "prompt:".
    QStringList seen;

private:
    void poll()
    {
        // With no modal widget this is null, both casts give null, and the tick does nothing.
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen << QStringLiteral("box:") + box->text();
            // button() returns null when the box has no Cancel, so a plain alert such as "done" is
            // OK'd although its text does not start with "yes".
            QAbstractButton *cancel = box->button(QMessageBox::Cancel);
            if (cancel && !box->text().startsWith(QLatin1String("yes")))
                cancel->click();
            else
                box->button(QMessageBox::Ok)->click();
        } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            seen << QStringLiteral("prompt:") + input->labelText();
            // The text is set before accept(), since accepting ends the dialog with what the field
            // holds; it replaces the page's default "x".
            input->setTextValue(m_promptAnswer);
            input->accept();
        }
    }
    QString m_promptAnswer;
    QTimer m_timer;
};

} // namespace

// What pages may ask of the embedded browser: dialogs.
class TestShellPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<HttpServer>();
        m_server->serve("/VX590/", browsertest::startPage());
        m_form = browsertest::openShell(*m_server);
        QVERIFY(m_form);
    }
    void cleanup()
    {
        // The window is destroyed while its server still runs.
        m_form.reset();
        m_server.reset();
    }

    void javaScriptDialogs()
    {
        DialogAnswerer answerer(QStringLiteral("赵六"));
        // The timeout lets evalJs return before the first confirm opens; called directly, the
        // dialog would hold up the script whose result evalJs is waiting for. The calls run one
        // after another, so finished turns true after the alert, the last of them, has been
        // answered.
        evalJs(m_form->browser(),
               "setTimeout(function () { window.ok = confirm('yes, settle?');"
               " window.cancelled = confirm('no, reopen?'); window.name1 = prompt('姓名', 'x');"
               " alert('done'); window.finished = true; }, 0)");
        QTRY_VERIFY_WITH_TIMEOUT(evalJs(m_form->browser(), "window.finished === true").toBool(),
                                 20000);
        QCOMPARE(evalJs(m_form->browser(), "window.ok").toBool(), true);
        QCOMPARE(evalJs(m_form->browser(), "window.cancelled").toBool(), false);
        QCOMPARE(evalJs(m_form->browser(), "window.name1").toString(), QStringLiteral("赵六"));
        // The exact list also shows that each dialog was seen once, although the timer polls
        // repeatedly.
        QCOMPARE(answerer.seen, (QStringList{"box:yes, settle?", "box:no, reopen?",
                                             QStringLiteral("prompt:姓名"), "box:done"}));
    }
    void dialogFlood_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QVariant>("blocked"); // what the blocked calls return

        // A blocked alert returns undefined and a blocked prompt null, and both are expected as an
        // empty QVariant; a blocked confirm returns false, as if cancelled.
        QTest::newRow("alert") << "alert('again')" << QVariant();
        QTest::newRow("confirm") << "confirm('again')" << QVariant(false);
        QTest::newRow("prompt") << "prompt('again', 'x')" << QVariant();
    }
    // A page that loops on a dialog: the third offers to block the rest, which then return at once.
    void dialogFlood()
    {
        QFETCH(QString, dialog);
        QFETCH(QVariant, blocked);

        // Gets one entry per dialog, a null string when there is no checkbox, so its size also
        // counts the dialogs shown.
        QStringList offers;
        browsertest::ModalAnswerer answerer([&](QWidget *widget) {
            auto *box = widget->findChild<QCheckBox *>();
            offers << (box ? box->text() : QString());
            // The box has to be ticked while the dialog is open, before the clicks below close it.
            if (box)
                box->setChecked(true);
            if (auto *message = qobject_cast<QMessageBox *>(widget)) {
                // The title names the page's host and port, so a user can tell which site is
                // speaking.
                QCOMPARE(message->windowTitle(),
                         QStringLiteral("127.0.0.1:%1 显示").arg(m_server->port()));
                message->button(QMessageBox::Ok)->click();
            } else if (auto *input = qobject_cast<QInputDialog *>(widget)) {
                input->accept();
            }
        });
        // %1 is the dialog call itself. Passes 0 to 2 of the loop open a dialog; the third one's
        // tick makes passes 3 to 5 return without one.
        evalJs(m_form->browser(), QStringLiteral("setTimeout(function () { window.results = [];"
                                                 " for (var i = 0; i < 6; i++) results.push(%1);"
                                                 " window.finished = true; }, 0)")
                                      .arg(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(evalJs(m_form->browser(), "window.finished === true").toBool(),
                                 20000);
        // Exactly three dialogs were shown, and only the third had the checkbox.
        QCOMPARE(offers,
                 (QStringList{QString(), QString(), QStringLiteral("禁止此网页再显示对话框")}));
        const QVariantList results = evalJs(m_form->browser(), "window.results").toList();
        QCOMPARE(results.size(), 6);
        // The results at index 3 to 5 come from the blocked calls. The first three depend on how
        // the dialogs were answered and are not compared.
        QCOMPARE(results.mid(3), (QVariantList{blocked, blocked, blocked}));

        // A new page may show dialogs again. Until the reload ends, the old page is still there.
        QSignalSpy reloaded(m_form->browser(), &QWebEngineView::loadFinished);
        m_form->browser()->reload();
        QVERIFY(reloaded.wait(20000));
        QVERIFY(browsertest::waitForPage(m_form->browser(), QStringLiteral("/VX590/")));
        evalJs(m_form->browser(),
               QStringLiteral("setTimeout(function () { %1; window.finished = true; }, 0)")
                   .arg(dialog));
        // The reloaded document starts without window.finished, so the old page's value cannot end
        // this wait early.
        QTRY_VERIFY_WITH_TIMEOUT(evalJs(m_form->browser(), "window.finished === true").toBool(),
                                 20000);
        // Three from the loop and one from the new page. Had the block outlived the reload, the
        // script would have finished without a dialog and the size would still be 3.
        QCOMPARE(offers.size(), 4);
    }

private:
    // Declared first and so destroyed last: the form never outlives the server.
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
};

BROWSER_TEST_MAIN(TestShellPage)
#include "tst_shellpage.moc"
