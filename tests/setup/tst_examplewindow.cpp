// SPDX-License-Identifier: Apache-2.0
#include "setup/Example.h"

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
        // No step creates none.jpg, so this row covers a path that cannot be opened, while the
        // next has a file that opens but cannot be decoded. Both must still give a window, with an
        // empty pixmap.
        QTest::newRow("missing") << m_folder.filePath(QStringLiteral("none.jpg")) << QSize(0, 0);
        QTest::newRow("corrupt") << m_folder.filePath(QStringLiteral("corrupt.jpg")) << QSize(0, 0);
    }
    void window()
    {
        QFETCH(QString, picture);
        QFETCH(QSize, pixmap);
        // The data function just names this path. The file is written here for each row, before
        // the window that may load it is built.
        QFile corrupt(m_folder.filePath(QStringLiteral("corrupt.jpg")));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        // The first four bytes look like the start of a JPEG, so the failure comes from the
        // content behind them. The length of 26 is 4 marker bytes, 21 characters and the
        // terminating zero.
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
        // The hint combines the minimise and maximise bits, so the masked value is zero only when
        // neither button is asked for.
        QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!legend.isSizeGripEnabled());

        auto *image = legend.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(image);
        QCOMPARE(image->pixmap().size(), pixmap);
        // It fills the client area, whatever the screen's size.
        QTRY_COMPARE(image->geometry(), legend.rect());
    }

    // The picture keeps its proportions in a window of another shape, centred in it.
    void pictureKeepsItsProportions_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("window");
        QTest::newRow("the legend's shape, maximised at 1920 x 1080")
            << QSize(1010, 731) << QSize(1920, 1061);
        // Here the height decides: 400 x 800 shrinks to 300 x 600, leaving 250 pixels free on the
        // left and on the right.
        QTest::newRow("taller than the window") << QSize(400, 800) << QSize(800, 600);
        // A small picture is enlarged too: 100 x 50 grows to 640 x 320, with 160 free rows above
        // and below.
        QTest::newRow("smaller than the window") << QSize(100, 50) << QSize(640, 640);
    }
    void pictureKeepsItsProportions()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, window);
        QImage red(picture, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString path = m_folder.filePath(QStringLiteral("red.jpg"));
        QVERIFY(red.save(path, "JPEG", 100));
        setup::TExample_Form legend(path);
        auto *image = legend.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(image);
        legend.resize(window);
        // grab() renders the label without the window being shown, so the size asked for is not
        // changed by a window manager or the screen.
        const QImage shown = image->grab().toImage();
        QCOMPARE(shown.size(), window);

        QRect expected(QPoint(), picture.scaled(window, Qt::KeepAspectRatio));
        expected.moveCenter(QRect(QPoint(), window).center());
        // Red up to the picture's edges, none beyond them.
        auto isRed = [&](int x, int y) {
            // Not an exact comparison, because JPEG compression and scaling may shift the red
            // slightly; the background must still fall outside these bounds.
            const QColor c = shown.pixelColor(x, y);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        const int midY = expected.center().y();
        const int midX = expected.center().x();
        // Two pixels inside the edge, so that blending or rounding at the border itself does not
        // decide. With edges at 250 and 549, columns 252 and 547 must be red.
        QVERIFY(isRed(expected.left() + 2, midY) && isRed(expected.right() - 2, midY));
        QVERIFY(isRed(midX, expected.top() + 2) && isRed(midX, expected.bottom() - 2));
        // In the direction where the picture fills the window this is 0 and there is nothing
        // beyond it to look at. Otherwise, with edges at 250 and 549, columns 248 and 551 must not
        // be red.
        if (expected.left() > 2)
            QVERIFY(!isRed(expected.left() - 2, midY) && !isRed(expected.right() + 2, midY));
        if (expected.top() > 2)
            QVERIFY(!isRed(midX, expected.top() - 2) && !isRed(midX, expected.bottom() + 2));
    }

private:
    testsupport::TempFolder m_folder;
};

QTEST_MAIN(TestExampleWindow)
#include "tst_examplewindow.moc"
