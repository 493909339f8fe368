#include "BrowserTestKit.h"

#include "shell/Main.h"

#include "HttpServer.h"

#include <QAbstractButton>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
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
    explicit DialogAnswerer(QString promptAnswer) : m_promptAnswer(std::move(promptAnswer))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        m_timer.start(20);
    }
    QStringList seen;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen << QStringLiteral("box:") + box->text();
            QAbstractButton *cancel = box->button(QMessageBox::Cancel);
            if (cancel && !box->text().startsWith(QLatin1String("yes")))
                cancel->click();
            else
                box->button(QMessageBox::Ok)->click();
        } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            seen << QStringLiteral("prompt:") + input->labelText();
            input->setTextValue(m_promptAnswer);
            input->accept();
        }
    }
    QString m_promptAnswer;
    QTimer m_timer;
};

const QByteArray kNextPage = "<!doctype html><html><body><p id='next'>next</p></body></html>";
} // namespace

// What pages may ask of the embedded browser: dialogs, new windows, downloads.
class TestShellPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void javaScriptDialogs();
    void newWindowOpensHere_data();
    void newWindowOpensHere();
    void downloadGoesToDownloadFolder();

private:
    void clickElement(const QString &id);

    QTemporaryDir m_home;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
};

void TestShellPage::initTestCase()
{
    // The download folder is found from the home folder when the browser profile starts.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
}

void TestShellPage::init()
{
    QByteArray page = browsertest::startPage();
    page.replace("<div id=\"area\">",
                 "<a id=\"blank\" href=\"/VX590/next.html\" target=\"_blank\">next</a>"
                 "<a id=\"download\" href=\"/VX590/report.txt\">report</a><div id=\"area\">");
    m_server = std::make_unique<HttpServer>();
    m_server->serve("/VX590/", page);
    m_server->serve("/VX590/next.html", kNextPage);
    HttpServer::Response report;
    report.contentType = "text/plain";
    report.body = "claim 42: settled\n";
    report.headers << qMakePair(QByteArray("Content-Disposition"),
                                QByteArray("attachment; filename=\"report.txt\""));
    m_server->serve("/VX590/report.txt", report);
    m_form = browsertest::openShell(*m_server);
    QVERIFY(m_form);
}

void TestShellPage::cleanup()
{
    m_form.reset();
    m_server.reset();
}

void TestShellPage::clickElement(const QString &id)
{
    const QPoint at = browsertest::elementCentre(m_form->browser(), id);
    QVERIFY(!at.isNull());
    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {},
                      m_form->browser()->mapTo(m_form.get(), at));
}

void TestShellPage::javaScriptDialogs()
{
    DialogAnswerer answerer(QStringLiteral("赵六"));
    evalJs(m_form->browser(),
           "setTimeout(function () { window.ok = confirm('yes, settle?');"
           " window.cancelled = confirm('no, reopen?'); window.name1 = prompt('姓名', 'x');"
           " alert('done'); window.finished = true; }, 0)");
    QTRY_VERIFY_WITH_TIMEOUT(evalJs(m_form->browser(), "window.finished === true").toBool(), 20000);
    QCOMPARE(evalJs(m_form->browser(), "window.ok").toBool(), true);
    QCOMPARE(evalJs(m_form->browser(), "window.cancelled").toBool(), false);
    QCOMPARE(evalJs(m_form->browser(), "window.name1").toString(), QStringLiteral("赵六"));
    QCOMPARE(answerer.seen, (QStringList{"box:yes, settle?", "box:no, reopen?",
                                         QStringLiteral("prompt:姓名"), "box:done"}));
}

void TestShellPage::newWindowOpensHere_data()
{
    QTest::addColumn<bool>("byScript");
    QTest::newRow("link with target _blank") << false;
    QTest::newRow("window.open") << true;
}

void TestShellPage::newWindowOpensHere()
{
    QFETCH(bool, byScript);

    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    if (byScript)
        evalJs(m_form->browser(), "window.open('/VX590/next.html'); true");
    else
        clickElement(QStringLiteral("blank"));
    QVERIFY(browsertest::waitForPage(m_form->browser(), QStringLiteral("/VX590/next.html")));
    QCOMPARE(evalJs(m_form->browser(), "document.getElementById('next') !== null").toBool(), true);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
    QCOMPARE(m_server->requestCount("/VX590/next.html"), 1);
}

void TestShellPage::downloadGoesToDownloadFolder()
{
    const QString target = m_home.filePath(QStringLiteral("Downloads/report.txt"));
    clickElement(QStringLiteral("download"));
    const auto saved = [&target] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(saved(), QByteArray("claim 42: settled\n"), 20000);
    // The page stays where it was.
    QCOMPARE(m_form->browser()->url().path(), QStringLiteral("/VX590/"));
}

BROWSER_TEST_MAIN(TestShellPage)
#include "tst_shellpage.moc"
