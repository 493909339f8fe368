// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"
#include "shell/NoticePage.h"
#include "shell/PageRecovery.h"
#include "shell/ShellPage.h"
#include "shell/ShellProfile.h"

#include "HttpServer.h"

#include "gui/MessageBox.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QWebEngineView>

#include <csignal>
#include <cstdio>
#include <memory>

#include <unistd.h>

using browsertest::evalJs;
using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
const QByteArray kAnswerPage = "<!doctype html><html><head><meta charset='utf-8'>"
                               "<title>answer</title></head><body><p id='claim'>received</p>"
                               "</body></html>";

// A server on 127.0.0.1 that takes connections and answers none until told, as a server does
// that hangs; then every request, held or new, gets response. Stops by itself after lifetime.
class HeldServer : public QObject
{
public:
    explicit HeldServer(int lifetimeSeconds = 120)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_held.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        QTimer::singleShot(lifetimeSeconds * 1000, this, [this] { close(); });
    }
    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    void close()
    {
        m_server.close();
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_held)) {
            if (socket)
                socket->abort();
        }
    }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
    }
    // From now on, answer with headers (each "Name: value\r\n") and body.
    void answer(const QByteArray &headers, const QByteArray &body)
    {
        m_response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                     "Connection: close\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_held)) {
            if (socket)
                read(socket);
        }
    }
    // The heads of the requests that arrived complete.
    QList<QByteArray> requests;

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        if (!m_counted.contains(socket)) {
            m_counted.insert(socket);
            requests.append(buffer.left(end));
        }
        if (m_response.isEmpty())
            return;
        socket->write(m_response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_held;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_counted;
    QByteArray m_response;
};

// Standard error into a file while it lives: what the shell prints there for the student's
// administrator.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved >= 0 && ::dup2(m_file.handle(), STDERR_FILENO) < 0) {
            ::close(m_saved);
            m_saved = -1;
        }
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    bool isCapturing() const { return m_saved >= 0; }
    QString take()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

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
        QTest::newRow("back and forward, go on")     << true  << "继续" << 2;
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
        QVERIFY(openAndPost(server));
        QWebEngineView *view = m_form->browser();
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

    // The page's own history.forward() onto a posted answer the browser no longer holds: the
    // shell's page in place of Chromium's, whose button works.
    void repostFromPage()
    {
        HttpServer server;
        QVERIFY(openAndPost(server));
        QWebEngineView *view = m_form->browser();
        press(Qt::Key_Left, Qt::AltModifier);
        QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/")));

        shell::PageRecovery *recovery = m_form->recovery();
        evalJs(view, QStringLiteral("history.forward()"));
        QTRY_VERIFY_WITH_TIMEOUT(recovery->showsNotice(), 20000);
        QCOMPARE(recovery->notice()->title(), QStringLiteral("确认重新提交表单"));
        QCOMPARE(recovery->notice()->button()->text(), QStringLiteral("重新提交"));
        QCOMPARE(postsTo(server, "/VX590/submit"), 1);
        {
            // F5 there is a reload like any other: it asks.
            BoxAnswer boxes(QStringLiteral("取消"));
            press(Qt::Key_F5);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 20000);
            QVERIFY(boxes.texts.constFirst().startsWith(QStringLiteral("提示|重新提交表单？")));
            QVERIFY(recovery->showsNotice());
            QCOMPARE(postsTo(server, "/VX590/submit"), 1);
        }
        QTest::mouseClick(recovery->notice()->button(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(postsTo(server, "/VX590/submit"), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!recovery->showsNotice(), 20000);
        QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/submit")));
    }
    // A form sent to a server that cannot be reached is not sent again on the shell's own.
    void failedPostNotRetried()
    {
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        m_form = browsertest::openShell(server);
        QVERIFY(m_form);
        HttpServer gone;
        QVERIFY(gone.listen());
        const QUrl action = gone.url(QStringLiteral("/VX590/submit"));
        gone.close();
        evalJs(
            m_form->browser(),
            QStringLiteral("document.getElementById('form').action = '%1'").arg(action.toString()));
        QVERIFY(sendForm());
        shell::PageRecovery *recovery = m_form->recovery();
        QTRY_VERIFY_WITH_TIMEOUT(recovery->showsNotice(), 20000);
        QCOMPARE(recovery->notice()->title(), QStringLiteral("无法连接到服务器"));
        QCOMPARE(recovery->notice()->status(),
                 QStringLiteral("为避免重复提交表单，不会自动重试。"));
        QCOMPARE(recovery->notice()->button()->text(), QStringLiteral("重试"));
        QCOMPARE(recovery->retryPauseSeconds(), 0);
    }

    // The bar shows while the main frame waits and loads, and takes no room before or after;
    // the pointer over the page is busy meanwhile.
    void progressWhileLoading()
    {
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        m_form = browsertest::openShell(server);
        QVERIFY(m_form);
        QProgressBar *bar = m_form->loadProgress();
        QVERIFY(!bar->isVisible());
        const int pageHeight = m_form->browser()->height();

        HeldServer slow;
        QVERIFY(slow.listen());
        m_form->browser()->setUrl(slow.url(QStringLiteral("/slow")));
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && !slow.requests.isEmpty(), 20000);
        QVERIFY(bar->height() <= 4);
        QVERIFY(bar->geometry().top() == 0);
        QVERIFY(m_form->browser()->geometry().top() >= bar->geometry().bottom());
        QTest::mouseMove(m_form->windowHandle(), m_form->browser()->geometry().center());
        QTRY_VERIFY(m_form->browser()->underMouse());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QSignalSpy loaded(m_form->browser(), &QWebEngineView::loadFinished);
        slow.answer({}, kAnswerPage);
        QVERIFY(loaded.wait(20000));
        QVERIFY(loaded.constFirst().constFirst().toBool());
        QVERIFY(!bar->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // Laid out again once the event loop runs.
        QTRY_COMPARE(m_form->browser()->height(), pageHeight);
    }

    void noAnswer_data()
    {
        QTest::addColumn<bool>("asStartPage");

        QTest::newRow("start page") << true;
        QTest::newRow("link") << false;
    }
    // A server that takes the connection and never answers: the shell's page after the bound,
    // naming the address, then the page itself once the server answers, with no key pressed.
    void noAnswer()
    {
        QFETCH(bool, asStartPage);

        HeldServer held;
        QVERIFY(held.listen());
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        QUrl wanted = held.url(QStringLiteral("/VX590/"));
        QElapsedTimer waited;
        waited.start();
        if (asStartPage) {
            m_form = std::make_unique<TMain_Form>(browsertest::settingsFor(held.port()));
            m_form->show();
        } else {
            m_form = browsertest::openShell(server);
            QVERIFY(m_form);
            wanted = held.url(QStringLiteral("/claims"));
        }
        shell::PageRecovery *recovery = m_form->recovery();
        QCOMPARE(recovery->noAnswerBound(), shell::PageRecovery::kNoAnswerSeconds * 1000);
        if (!asStartPage) {
            // Shortened for the link; the start page waits the shell's own bound.
            recovery->setNoAnswerBound(3000);
            waited.start();
            evalJs(m_form->browser(),
                   QStringLiteral("location.href = '%1'").arg(wanted.toString()));
        }
        const int bound = recovery->noAnswerBound();
        shell::NoticePage *notice = recovery->notice();
        QTRY_VERIFY_WITH_TIMEOUT(recovery->showsNotice(), bound + 20000);
        QVERIFY2(waited.elapsed() >= bound, qPrintable(notice->text()));
        QVERIFY(notice->isVisible());
        QVERIFY(!m_form->browser()->isVisible());
        QCOMPARE(notice->title(), QStringLiteral("服务器没有响应"));
        QVERIFY2(notice->text().contains(wanted.toDisplayString()) &&
                     notice->text().contains(QStringLiteral("%1 秒").arg(bound / 1000)),
                 qPrintable(notice->text()));
        QCOMPARE(notice->button()->text(), QStringLiteral("立即重试"));
        QVERIFY2(notice->status().contains(QStringLiteral("2 秒后重试")),
                 qPrintable(notice->status()));

        const qsizetype asked = held.requests.size();
        QSignalSpy loaded(m_form->browser(), &QWebEngineView::loadFinished);
        held.answer({}, kAnswerPage);
        QTRY_VERIFY_WITH_TIMEOUT(!recovery->showsNotice(), 20000);
        QVERIFY(held.requests.size() > asked);
        QVERIFY(m_form->browser()->isVisible());
        QCOMPARE(m_form->browser()->url(), wanted);
        QCOMPARE(evalJs(m_form->browser(),
                        QStringLiteral("document.getElementById('claim').textContent"))
                     .toString(),
                 QStringLiteral("received"));
    }

    // The server stopped while the class works and started again: the page comes back on its
    // own, and the pause between tries grows meanwhile.
    void serverRestarts()
    {
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        server.serve("/VX590/next", kAnswerPage);
        m_form = browsertest::openShell(server);
        QVERIFY(m_form);
        const quint16 port = server.port();
        const QUrl next = server.url(QStringLiteral("/VX590/next"));
        server.close();
        shell::PageRecovery *recovery = m_form->recovery();
        shell::NoticePage *notice = recovery->notice();
        m_form->browser()->setUrl(next);
        QTRY_VERIFY_WITH_TIMEOUT(recovery->showsNotice(), 20000);
        QCOMPARE(notice->title(), QStringLiteral("无法连接到服务器"));
        QVERIFY2(notice->text().contains(QStringLiteral("127.0.0.1:%1/VX590/next").arg(port)) &&
                     notice->text().contains(QStringLiteral("ERR_CONNECTION_REFUSED")),
                 qPrintable(notice->text()));
        QVERIFY(!notice->text().contains(QStringLiteral("菜单")));
        QCOMPARE(recovery->retryPauseSeconds(), 2);
        // The first retry finds the server still down; the next waits longer.
        QTRY_VERIFY_WITH_TIMEOUT(recovery->retryPauseSeconds() == 4, 20000);
        QVERIFY(recovery->showsNotice());

        QVERIFY(server.listen(port));
        const int before = server.requestCount("/VX590/next");
        QTRY_VERIFY_WITH_TIMEOUT(!recovery->showsNotice(), 20000);
        QVERIFY(browsertest::waitForPage(m_form->browser(), QStringLiteral("/VX590/next")));
        QCOMPARE(server.requestCount("/VX590/next"), before + 1);
    }

    // The page's renderer killed: the page is loaded again at once; killed again within the
    // minute, the shell's page says so and its button brings the page back. Each death is a
    // line on standard error.
    void rendererKilled()
    {
        HttpServer server;
        server.serve("/VX590/", browsertest::startPage());
        m_form = browsertest::openShell(server);
        QVERIFY(m_form);
        QWebEngineView *view = m_form->browser();
        shell::PageRecovery *recovery = m_form->recovery();
        StandardErrorCapture errors;
        QVERIFY(errors.isCapturing());

        for (int death = 1; death <= 2; ++death) {
            const qint64 pid = view->page()->renderProcessPid();
            QVERIFY(pid > 0);
            evalJs(view, QStringLiteral("window.marker = 'typed'"));
            const int loads = server.requestCount("/VX590/");
            QSignalSpy ended(view->page(), &QWebEnginePage::renderProcessTerminated);
            QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
            QVERIFY(ended.wait(20000));
            if (death == 1) {
                QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/VX590/"), loads + 1, 20000);
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(recovery->showsNotice(), 20000);
                QCOMPARE(recovery->notice()->title(), QStringLiteral("网页已停止运行"));
                QCOMPARE(recovery->notice()->button()->text(), QStringLiteral("重新加载"));
                QCOMPARE(server.requestCount("/VX590/"), loads);
                QTest::mouseClick(recovery->notice()->button(), Qt::LeftButton);
            }
            QVERIFY(browsertest::waitForPage(view, QStringLiteral("/VX590/")));
            QTRY_VERIFY_WITH_TIMEOUT(!recovery->showsNotice(), 20000);
            QVERIFY(view->isVisible());
            QCOMPARE(evalJs(view, QStringLiteral("window.marker")).toString(), QString());
        }
        const QStringList lines = errors.take()
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .filter(QStringLiteral("网页渲染进程已终止"));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.constFirst().contains(QStringLiteral("killed")) &&
                     lines.constFirst().contains(server.url(QStringLiteral("/VX590/")).toString()),
                 qPrintable(lines.constFirst()));
    }

    // A static start page, which Chromium would keep for days on its own guess: every start asks
    // the server, so a server that is down shows as down.
    void startPageAskedAtEveryStart()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        shell::ShellProfile profile(folder.path());
        QVERIFY(profile.isPersistent());
        HeldServer server;
        QVERIFY(server.listen());
        const QByteArray lastModified =
            QLocale::c()
                .toString(QDateTime::currentDateTimeUtc().addDays(-30),
                          QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                .toLatin1();
        server.answer("Last-Modified: " + lastModified + "\r\n", kAnswerPage);

        const quint16 port = server.port();
        // The start page's requests; the favicon's may come once the page has painted.
        const auto pageRequests = [&server] {
            QList<QByteArray> page;
            for (const QByteArray &request : std::as_const(server.requests)) {
                if (request.startsWith("GET /VX590/ "))
                    page.append(request);
            }
            return page;
        };
        for (const bool serverUp : {true, true, false}) {
            if (!serverUp)
                server.close();
            const qsizetype asked = pageRequests().size();
            auto form =
                std::make_unique<TMain_Form>(browsertest::settingsFor(port), profile.profile());
            form->show();
            if (serverUp) {
                QVERIFY(browsertest::waitForPage(form->browser(), QStringLiteral("/VX590/")));
                QCOMPARE(pageRequests().size(), asked + 1);
            } else {
                QTRY_VERIFY_WITH_TIMEOUT(form->recovery()->showsNotice(), 20000);
                QCOMPARE(form->recovery()->notice()->title(), QStringLiteral("无法连接到服务器"));
            }
        }
        // The second start asked whether the page it held had changed.
        QVERIFY2(pageRequests().value(1).contains("If-Modified-Since: " + lastModified),
                 pageRequests().value(1).constData());
    }

private:
    // The shell on server's start page, its form sent and the answer shown.
    bool openAndPost(HttpServer &server)
    {
        server.serve("/VX590/", browsertest::startPage());
        server.serve("/VX590/submit", kAnswerPage);
        m_form = browsertest::openShell(server);
        return m_form && sendForm() &&
               browsertest::waitForPage(m_form->browser(), QStringLiteral("/VX590/submit"));
    }
    // Sent by the student's Enter: Chromium skips entries that pages add on their own when
    // going back.
    bool sendForm()
    {
        if (evalJs(m_form->browser(), QStringLiteral("document.getElementById('first').focus();"
                                                     "document.activeElement.id"))
                .toString() != QLatin1String("first"))
            return false;
        press(Qt::Key_Return);
        return true;
    }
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
