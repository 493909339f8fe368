#include "LessonFile.h"

#include <QTest>
#include <QtEndian>

using namespace lessons;

namespace {

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

QByteArray uncompressedMovie(int bodySize)
{
    QByteArray movie("FWS\x09");
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(8 + bodySize, length.data());
    movie += length;
    for (int i = 0; i < bodySize; ++i)
        movie.append(char(i * 7));
    return movie;
}

QByteArray compressedMovie(const QByteArray &plain)
{
    QByteArray movie = plain.left(8);
    movie[0] = 'C';
    movie += qCompress(plain.mid(8)).mid(4); // drop Qt's size prefix, keep the zlib stream
    return movie;
}

} // namespace

class TestLessonFile : public QObject
{
    Q_OBJECT

private slots:
    void unshift_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("prefix");
        QTest::addColumn<QByteArray>("plain");

        QTest::newRow("empty") << QByteArray() << 1024 << QByteArray();
        QTest::newRow("each byte less its position")
            << bytesOf({10, 11, 12, 13}) << 1024 << bytesOf({10, 10, 10, 10});
        QTest::newRow("wraps: stored 3 at position 5 is 254")
            << bytesOf({0, 0, 0, 0, 0, 3}) << 1024 << bytesOf({0, 255, 254, 253, 252, 254});
        QTest::newRow("shorter than the prefix: every byte shifted back")
            << bytesOf({1, 2, 3}) << 8 << bytesOf({1, 1, 1});
        QTest::newRow("beyond the prefix unchanged")
            << bytesOf({5, 5, 5, 5, 5, 5}) << 3 << bytesOf({5, 4, 3, 5, 5, 5});
        QTest::newRow("positions past 255 wrap too") << QByteArray(300, char(44)) << 300 << [] {
            QByteArray plain(300, '\0');
            for (int i = 0; i < 300; ++i)
                plain[i] = char((44 - i) & 0xFF);
            return plain;
        }();
    }
    void unshift()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, prefix);
        QFETCH(QByteArray, plain);
        QCOMPARE(unshiftLesson(stored, prefix), plain);
        QCOMPARE(shiftLesson(plain, prefix), stored);
    }

    void roundTripWithTheCourseLength()
    {
        QByteArray movie = uncompressedMovie(3000);
        const QByteArray stored = shiftLesson(movie);
        QCOMPARE(stored.size(), movie.size());
        QVERIFY(stored.left(kLessonPrefixLength) != movie.left(kLessonPrefixLength));
        QCOMPARE(stored.mid(kLessonPrefixLength), movie.mid(kLessonPrefixLength));
        QCOMPARE(unshiftLesson(stored), movie);
    }

    void checkMovie_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("signature");

        const QByteArray plain = uncompressedMovie(200);
        const QByteArray compressed = compressedMovie(plain);
        QByteArray badVersion = plain;
        badVersion[3] = char(0);
        QByteArray lzma("ZWS\x0d");
        lzma += QByteArray("\x40\x00\x00\x00", 4);             // declared length 64
        lzma += QByteArray("\x05\x00\x00\x00", 4);             // 5 packed bytes
        lzma += QByteArray(5, '\x5d') + QByteArray(5, '\x01'); // properties and body

        QTest::newRow("uncompressed") << plain << true << "FWS";
        QTest::newRow("zlib") << compressed << true << "CWS";
        QTest::newRow("lzma") << lzma << true << "ZWS";
        QTest::newRow("empty") << QByteArray() << false << "";
        QTest::newRow("shorter than a header") << QByteArray("FWS") << false << "";
        QTest::newRow("unknown signature") << QByteArray("GIF89a\0\0\0\0", 10) << false << "";
        QTest::newRow("version 0") << badVersion << false << "FWS";
        QTest::newRow("uncompressed truncated") << plain.chopped(1) << false << "FWS";
        QTest::newRow("uncompressed with extra bytes") << plain + "x" << false << "FWS";
        QTest::newRow("zlib truncated") << compressed.chopped(10) << false << "CWS";
        QTest::newRow("lzma truncated") << lzma.chopped(1) << false << "ZWS";
        QTest::newRow("still shifted") << shiftLesson(plain) << false << "";
    }
    void checkMovie()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, signature);
        const MovieCheck check = lessons::checkMovie(bytes);
        QCOMPARE(check.ok, ok);
        QCOMPARE(check.signature, signature);
        QCOMPARE(check.problem.isEmpty(), ok);
    }
};

QTEST_GUILESS_MAIN(TestLessonFile)
#include "tst_lessonfile.moc"
