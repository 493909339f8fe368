// SPDX-License-Identifier: Apache-2.0
#include "LessonMovies.h"
#include "course/LessonFile.h"

#include <QTest>
#include <QtEndian>

using namespace lessons;
using lessontest::deflated;
using lessontest::deflatedZeros;
using lessontest::movieHeader;

namespace {

// Takes ints so that a row can write byte values above 127 as they read; 254 narrows to the char
// with the same eight bits.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// Builds a whole movie of 8 + bodySize bytes: signature, version 9, the total length in
// little-endian order, then the body. The length counts the 8 header bytes too, so a body of 200
// declares 208.
QByteArray uncompressedMovie(int bodySize)
{
    QByteArray movie("FWS\x09");
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(8 + bodySize, length.data());
    movie += length;
    // The pattern wraps at 256 (i = 37 gives 259, stored as 3), and as 7 is odd it repeats only
    // after 256 bytes, so a byte out of place shows.
    for (int i = 0; i < bodySize; ++i)
        movie.append(char(i * 7));
    return movie;
}

// Keeps the plain movie's version and length and packs only what follows the 8 header bytes. The
// length therefore still declares the unpacked size, 208 for a body of 200, not the size of the
// result.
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
        // Position 45 gives 44 - 45, stored as 255, and position 256 gives 44 again, as position 0
        // does.
        QTest::newRow("positions past 255 wrap too") << QByteArray(300, char(44)) << 300 << [] {
            QByteArray plain(300, '\0');
            for (int i = 0; i < 300; ++i)
                plain[i] = char((44 - i) & 0xFF);
            return plain;
        }();
    }
    // Each row is checked in both directions, so its stored and plain bytes must be exact inverses
    // under the same prefix.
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
        // The movie has to be longer than kLessonPrefixLength; otherwise both mid() calls below
        // give empty arrays and their comparison proves nothing.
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
        // The explicit size of 4 keeps the zero bytes, at which a plain literal would end.
        lzma += QByteArray("\x40\x00\x00\x00", 4);             // declared length 64
        lzma += QByteArray("\x05\x00\x00\x00", 4);             // 5 packed bytes
        // The five body bytes match the packed length above but are filler, so the row passes only
        // while the check goes by the lengths and does not unpack LZMA.
        lzma += QByteArray(5, '\x5d') + QByteArray(5, '\x01'); // properties and body

        QTest::newRow("uncompressed") << plain << true << "FWS";
        QTest::newRow("zlib") << compressed << true << "CWS";
        QTest::newRow("lzma") << lzma << true << "ZWS";
        QTest::newRow("empty") << QByteArray() << false << "";
        // The signature stays empty here although the three bytes spell one: it is reported only
        // once there is a whole header.
        QTest::newRow("shorter than a header") << QByteArray("FWS") << false << "";
        // Ten bytes are more than a header needs, so it is the signature that gets this refused,
        // not the length.
        QTest::newRow("unknown signature") << QByteArray("GIF89a\0\0\0\0", 10) << false << "";
        QTest::newRow("version 0") << badVersion << false << "FWS";
        QTest::newRow("uncompressed truncated") << plain.chopped(1) << false << "FWS";
        QTest::newRow("uncompressed with extra bytes") << plain + "x" << false << "FWS";
        QTest::newRow("zlib truncated") << compressed.chopped(10) << false << "CWS";
        QTest::newRow("lzma truncated") << lzma.chopped(1) << false << "ZWS";
        // Shifting adds each byte's position, so "FWS" is stored as "FXU", which is no known
        // signature.
        QTest::newRow("still shifted") << shiftLesson(plain) << false << "";
    }
    void checkMovie()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, signature);
        MovieHeader header;
        QString error;
        // Qualified because this slot has the same name and would hide the function under test.
        QCOMPARE(lessons::checkMovie(bytes, &header, &error), ok);
        // Compared for refused movies too: a known signature is reported even when the version or
        // the length is wrong.
        QCOMPARE(header.signature, signature);
        QCOMPARE(error.isEmpty(), ok);
    }

    // A zlib body is believed only as far as it unpacks, and never past the limit.
    void zlibBodies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem"); // empty when the movie is whole

        const QByteArray body = uncompressedMovie(200).mid(8);
        const QByteArray stream = deflated(body);
        QByteArray damaged = stream;
        // XOR with a nonzero value is sure to change the byte, whatever the stream holds there.
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);

        QTest::newRow("declared as unpacked") << movieHeader("CWS", 208) + stream << "";
        QTest::newRow("declared larger than the body")
            << movieHeader("CWS", 209) + stream
            << "the compressed body unpacks to 208 bytes, not the declared 209";
        QTest::newRow("declared smaller than the body")
            << movieHeader("CWS", 207) + stream
            << "the compressed body unpacks to more than the declared 207 bytes";
        // A declared 8 leaves no room for a body, so the first unpacked byte is already too many.
        QTest::newRow("declared as only the header")
            << movieHeader("CWS", 8) + stream
            << "the compressed body unpacks to more than the declared 8 bytes";
        // The last 4 bytes of a zlib stream are its checksum. Without them all 200 bytes still
        // unpack, hence 208 of 208, but the stream never reaches its end.
        QTest::newRow("stream cut short")
            << movieHeader("CWS", 208) + stream.chopped(4)
            << "the compressed body ends early, after 208 of the declared 208 bytes";
        QTest::newRow("damaged stream")
            << movieHeader("CWS", 208) + damaged << "the compressed body is damaged";
        QTest::newRow("no stream at all")
            << movieHeader("CWS", 208) << "the compressed body ends early, after 8 of";

        const QByteArray fourGiB = movieHeader("CWS", 0xFFFFFFFF) + deflated("abcd");
        QVERIFY(fourGiB.size() == 20);
        QTest::newRow("20 bytes declaring 4 GiB")
            << fourGiB << "declares 4294967295 bytes, more than the 64 MiB a lesson movie may have";
        // The header is truthful, 8 + (limit - 7) being limit + 1, so only the limit can refuse
        // this movie.
        QTest::newRow("one byte over the limit")
            << movieHeader("CWS", kMaxMovieLength + 1) + deflatedZeros(kMaxMovieLength - 7)
            << "declares 67108865 bytes, more than the 64 MiB";
        // There is no body at all, so the expected words also require the limit to be checked
        // before the actual size.
        QTest::newRow("uncompressed, over the limit")
            << movieHeader("FWS", kMaxMovieLength + 1) << "declares 67108865 bytes";
        QTest::newRow("exactly the limit")
            << movieHeader("CWS", kMaxMovieLength) + deflatedZeros(kMaxMovieLength - 8) << "";

        // 512 MiB of zeros in about 510 KiB, under headers that a check must not believe.
        const QByteArray bomb = deflatedZeros(quint64(512) << 20);
        QVERIFY(bomb.size() < 600 * 1024);
        // The declared length is within the limit, so unpacking itself has to stop once it passes
        // that length.
        QTest::newRow("zlib bomb declaring the limit")
            << movieHeader("CWS", kMaxMovieLength) + bomb
            << "the compressed body unpacks to more than the declared 67108864 bytes";
        QTest::newRow("zlib bomb declaring one MiB")
            << movieHeader("CWS", 1 << 20) + bomb
            << "the compressed body unpacks to more than the declared 1048576 bytes";
        // 8 + 536870912 bytes is the true length, so this one is refused for its size alone.
        QTest::newRow("zlib bomb declaring its real length")
            << movieHeader("CWS", quint32(8 + (quint64(512) << 20))) + bomb
            << "declares 536870920 bytes, more than the 64 MiB";
    }
    void zlibBodies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        MovieHeader header;
        QString error;
        const bool ok = lessons::checkMovie(bytes, &header, &error);
        if (problem.isEmpty())
            QVERIFY2(ok && error.isEmpty(), qPrintable(error));
        else
            QVERIFY2(!ok && error.startsWith(problem), qPrintable(error));
        // Holds for refused movies as well, since each row starts with a full header.
        QCOMPARE(header.signature, QString::fromLatin1(bytes.left(3)));
    }
};

QTEST_GUILESS_MAIN(TestLessonFile)
#include "tst_lessonfile.moc"
