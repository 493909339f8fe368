#include "BrowserTestKit.h"

#include "shell/Main.h"
#include "shell/ShellPage.h"

#include "HttpServer.h"

#include "gui/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using browsertest::evalJs;
using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
const QByteArray kAnswerPage = "<!doctype html><html><head><meta charset='utf-8'>"
                               "<title>answer</title></head><body><p id='claim'>received</p>"
                               "</body></html>";

// Answers the shell's message boxes as the student would, by the button's text.
class BoxAnswer
{
public:
    explicit BoxAnswer(QString button) : m_button(std::move(button))
    {
        gui::setMessageBoxAnswer([this](QMessageBox &box) {
            texts.append(box.windowTitle() + QLatin1Char('|') + box.text());
            for (QAbstractButton *button : box.buttons()) {
                if (button->text() == m_button)
                    button->click();
            }
            return 0;
        });
    }
    ~BoxAnswer() { gui::setMessageBoxAnswer({}); }
    BoxAnswer(const BoxAnswer &) = delete;
    BoxAnswer &operator=(const BoxAnswer &) = delete;

    QStringList texts;

private:
    QString m_button;
};
} // namespace

// The shell when forms, the server or the page's renderer do not go as planned.
class TestShellRecovery : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { m_form.reset(); }

    void repost_data()
    {
        QTest::addColumn<bool>("stepBackFirst");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("posts");

        // clang-format off
        QTest::newRow("F5, cancelled")                << false << "取消" << 1;
        QTest::newRow("F5, go on")                    << false << "继续" << 2;
        QTest::newRow("back and forward, cancelled") << true  << "取消" << 1;
        // clang-format on
    }
    // A posted form's answer shown again, by F5 or by going back to the form and forward:
    // the form goes to the server again only when the student chooses 继续.
    void repost()
    {
        QFETCH(bool, stepBackFirst);
        QFETCH(QString, answer);
        QFETCH(int, posts);

        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        server.serve("/VX590/submit", kAnswerPage);
        m_form = browsertest::openShell(server);
        QVERIFY(m_form);
        QWebEngineView *view = m_form->browser();
        // Sent by the student's Enter: Chromium skips entries that pages add on their own
        // when going back.
        QVERIFY(evalJs(view, QStringLiteral("document.getElementById('first').focus();"
                                            "document.activeElement.id"))
                    .toString() == QLatin1String("first"));
        press(Qt::Key_Return);
        QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/submit")));
        QCOMPARE(postsTo(server, "/VX590/submit"), 1);

        BoxAnswer boxes(answer);
        if (stepBackFirst) {
            // Back onto the form itself is a page like any other: no question.
            press(Qt::Key_Left, Qt::AltModifier);
            QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/")));
            QCOMPARE(boxes.texts.size(), 0);
        }
        const QString stays = view->url().path();
        evalJs(view, QStringLiteral("window.marker = 'typed'"));
        press(stepBackFirst ? Qt::Key_Right : Qt::Key_F5,
              stepBackFirst ? Qt::AltModifier : Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 20000);
        QVERIFY2(boxes.texts.constFirst().startsWith(QStringLiteral("提示|重新提交表单？")),
                 qPrintable(boxes.texts.constFirst()));
        if (posts == 1) {
            // The page as it was: the same document, not loaded anew.
            QCOMPARE(evalJs(view, QStringLiteral("window.marker")).toString(),
                     QStringLiteral("typed"));
            QCOMPARE(view->url().path(), stays);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(postsTo(server, "/VX590/submit"), posts, 20000);
            QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/submit")));
            QCOMPARE(evalJs(view, QStringLiteral("document.getElementById('claim').textContent"))
                         .toString(),
                     QStringLiteral("received"));
        }
        QCOMPARE(postsTo(server, "/VX590/submit"), posts);
        QCOMPARE(boxes.texts.size(), 1);
    }

private:
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_form->windowHandle(), Qt::Key(key), modifiers);
    }
    static int postsTo(const HttpServer &server, const QByteArray &path)
    {
        const QList<HttpServer::Request> requests = server.requests();
        return int(std::count_if(requests.begin(), requests.end(), [&](const auto &r) {
            return r.path == path && r.method == "POST";
        }));
    }

    std::unique_ptr<TMain_Form> m_form;
};

BROWSER_TEST_MAIN(TestShellRecovery)
#include "tst_shellrecovery.moc"
