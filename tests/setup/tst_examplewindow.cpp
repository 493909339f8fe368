#include "Example.h"

#include "TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QTest>

// The legend window built alone, on the shipped picture and on pictures that cannot be shown.
class TestExampleWindow : public QObject
{
    Q_OBJECT

private slots:
    void window_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSize>("pixmap");
        QTest::newRow("legend") << setup::TExample_Form::legendPath() << QSize(1010, 731);
        QTest::newRow("missing") << m_folder.filePath(QStringLiteral("none.jpg")) << QSize(0, 0);
        QTest::newRow("corrupt") << m_folder.filePath(QStringLiteral("corrupt.jpg")) << QSize(0, 0);
    }
    void window()
    {
        QFETCH(QString, picture);
        QFETCH(QSize, pixmap);
        QFile corrupt(m_folder.filePath(QStringLiteral("corrupt.jpg")));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write(QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 26));
        corrupt.close();

        setup::TExample_Form legend(picture);
        legend.show();
        QVERIFY(QTest::qWaitForWindowExposed(&legend));
        QCOMPARE(legend.windowTitle(), QStringLiteral("图例"));
        QVERIFY(legend.windowState() & Qt::WindowMaximized);
        const Qt::WindowFlags flags = legend.windowFlags();
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!legend.isSizeGripEnabled());

        auto *image = legend.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(image);
        QCOMPARE(image->pixmap().size(), pixmap);
        QVERIFY(image->hasScaledContents());
        // It fills the client area, whatever the screen's size.
        QTRY_COMPARE(image->geometry(), legend.rect());
    }

private:
    testsupport::TempFolder m_folder;
};

QTEST_MAIN(TestExampleWindow)
#include "tst_examplewindow.moc"
