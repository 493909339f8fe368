// SPDX-License-Identifier: Apache-2.0
#include "setup/JpegImage.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using setup::JpegImage;

namespace {

// Returns an empty array when the picture cannot be opened; refused_data() checks the size before
// it cuts its samples from the result.
QByteArray legendBytes()
{
    QFile file(QStringLiteral(LEGEND_SOURCE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The worst deviation in a single colour channel, not a sum: (10, 20, 30) against (12, 20, 29)
// gives 2. Alpha is ignored. The loops follow the size of a, so b must be at least as large;
// legend() compares the sizes first.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

// Holds the decoder to two outcomes: an image of the right size and colours, or a null image when
// the data cannot be used.
class TestJpegImage : public QObject
{
    Q_OBJECT

private slots:
    void legend_data()
    {
        QTest::addColumn<QString>("path");
        // The same expectations apply to the picture compiled into the program's resources and to
        // the source file, so a resource that went missing or stale in size shows up.
        QTest::newRow("in the program") << QStringLiteral(":/setup/legend.jpg");
        QTest::newRow("in the tree") << QStringLiteral(LEGEND_SOURCE);
    }
    void legend()
    {
        QFETCH(QString, path);
        const QImage image = JpegImage::load(path);
        QCOMPARE(image.size(), QSize(1010, 731));
        // Qt's own reader, also on libjpeg, as the reference for colours and row layout.
        QImage reference(path, "JPEG");
        QCOMPARE(reference.size(), image.size());
        // Two decoders may round differently, hence the allowance of 2 per channel. Swapped red
        // and blue or shifted rows would differ by far more on a coloured picture.
        QVERIFY(largestDifference(image, reference.convertToFormat(image.format())) <= 2);
    }

    void grey()
    {
        QImage grey(40, 30, QImage::Format_Grayscale8);
        grey.fill(100);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(grey.save(&buffer, "JPEG", 95));
        const QImage image = JpegImage::decode(bytes);
        QCOMPARE(image.size(), QSize(40, 30));
        const QRgb p = image.pixel(20, 15);
        // The value may move by 2 through compression, but the three channels must agree exactly,
        // as a grey source carries no colour.
        QVERIFY(qAbs(qRed(p) - 100) <= 2 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray legend = legendBytes();
        QVERIFY(legend.size() > 10000);
        QByteArray noise(4096, Qt::Uninitialized);
        // A fixed seed gives the same noise on each run, so a failing row can be repeated.
        QRandomGenerator generator(590);
        for (char &c : noise)
            c = char(generator.bounded(256));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("noise") << noise;
        QTest::newRow("start marker and noise") << QByteArray("\xFF\xD8", 2) + noise;
        // The two cuts stop at different depths: 600 bytes from the start of the file, and half of
        // it. Neither may yield a partly filled image.
        QTest::newRow("header only") << legend.left(600);
        QTest::newRow("truncated") << legend.left(legend.size() / 2);
        // Begins with the eight-byte PNG signature, so an image of another format is refused as
        // well.
        QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1A\n", 8) + noise;
    }
    void refused()
    {
        QFETCH(QByteArray, data);
        QVERIFY(JpegImage::decode(data).isNull());
    }

    // Damage inside the compressed data is not always detectable; it must never crash.
    void damagedMiddle()
    {
        QByteArray data = legendBytes();
        // Inverting guarantees that each of the 64 bytes changes, which overwriting with a fixed
        // value would not. Starting a third of the way in leaves the beginning of the file intact.
        for (qsizetype i = data.size() / 3; i < data.size() / 3 + 64; ++i)
            data[i] = char(~data.at(i));
        const QImage image = JpegImage::decode(data);
        // Either outcome is accepted, but an image that does come back must have its full size.
        QVERIFY(image.isNull() || image.size() == QSize(1010, 731));
    }

    void missingFile()
    {
        QVERIFY(JpegImage::load(QStringLiteral("/nonexistent/legend.jpg")).isNull());
    }
};

QTEST_MAIN(TestJpegImage)
#include "tst_jpegimage.moc"
