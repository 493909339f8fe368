#include "Example.h"
#include "MainForm.h"

#include "SetupTestUtil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void openUrl(const QUrl &url) { opened.append(url); }
};

// 测试保险连接 opens the web server's root page; 正常图例 shows the legend window.
class TestSetupLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_store.folder()));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "openUrl");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    void webServerAddress_data()
    {
        QTest::addColumn<QString>("comID");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("opened"); // empty: nothing is opened
        QTest::newRow("address") << "8099"
                                 << "10.2.3.4"
                                 << "http://10.2.3.4:8099";
        QTest::newRow("name in blanks") << "8080"
                                        << " Web-Server.school\t"
                                        << "http://web-server.school:8080";
        QTest::newRow("default port") << ""
                                      << "127.0.0.1"
                                      << "http://127.0.0.1:8099";
        QTest::newRow("empty") << "8099"
                               << "  "
                               << "";
        QTest::newRow("path") << "8099"
                              << "host/VX590/"
                              << "";
        QTest::newRow("port in entry") << "8099"
                                       << "host:81"
                                       << "";
        QTest::newRow("user in entry") << "8099"
                                       << "me@host"
                                       << "";
        QTest::newRow("query") << "8099"
                               << "host?x=1"
                               << "";
        QTest::newRow("inner blank") << "8099"
                                     << "my host"
                                     << "";
        QTest::newRow("port not a number") << "80a"
                                           << "host"
                                           << "";
    }
    void webServerAddress()
    {
        QFETCH(QString, comID);
        QFETCH(QString, entry);
        QFETCH(QString, opened);
        testsupport::TempFolder folder;
        if (!comID.isEmpty())
            folder.writeConfig(QStringLiteral("[Server]\r\nComID=%1\r\n").arg(comID));
        const QByteArray before = folder.readFile(QStringLiteral("config.ini"));
        auto dialog = setuptest::showDialog(folder);
        // Typed after showing and not saved: the link takes the entry as it is now.
        setuptest::control<QLineEdit>(dialog.get(), "Insurance_Edt")->setText(entry);
        m_catcher.opened.clear();
        QTest::mouseClick(setuptest::control<QLabel>(dialog.get(), "Label8"), Qt::LeftButton);
        QCOMPARE(m_catcher.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QVERIFY(dialog->isVisible());
        QCOMPARE(folder.readFile(QStringLiteral("config.ini")), before);
    }

    void legendWindow()
    {
        testsupport::TempFolder folder;
        auto dialog = setuptest::showDialog(folder);
        QString title;
        QSize picture;
        bool maximized = false;
        QWidget *owner = dialog.get();
        QPointer<QWidget> shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *legend = qobject_cast<setup::TExample_Form *>(QApplication::activeModalWidget());
            if (!legend || !legend->isVisible())
                return;
            shown = legend;
            title = legend->windowTitle();
            maximized = legend->windowState() & Qt::WindowMaximized;
            owner = legend->parentWidget();
            picture = legend->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().size();
            legend->close();
        });
        poll.start(20);
        QTest::mouseClick(setuptest::control<QLabel>(dialog.get(), "Label9"), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("图例"));
        QVERIFY(maximized);
        QCOMPARE(owner, nullptr);
        QCOMPARE(picture, QSize(1010, 731));
        QVERIFY(dialog->isVisible());
        // Freed once the user closed it.
        QVERIFY(shown.isNull());
    }

private:
    testsupport::TempFolder m_store;
    UrlCatcher m_catcher;
};

QTEST_MAIN(TestSetupLinks)
#include "tst_setuplinks.moc"
