#include "player/CjkFont.h"

#include <QFile>
#include <QGuiApplication>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

using player::CjkFont;

// The Chinese font handed to Ruffle: found through fontconfig, one face of its collection.
class TestFlashPlayerFont : public QObject
{
    Q_OBJECT
private slots:
    void findsAChineseFont();
    void extractsTheFaceOfACollection();
    void refusesWhatIsNoFace_data();
    void refusesWhatIsNoFace();
};

void TestFlashPlayerFont::findsAChineseFont()
{
    const CjkFont font = player::findCjkFont();
    QVERIFY2(QFile::exists(font.file), qPrintable(font.file));
    QVERIFY(!font.fullName.isEmpty());
    QVERIFY(font.index >= 0);
}

void TestFlashPlayerFont::extractsTheFaceOfACollection()
{
    const CjkFont font = player::findCjkFont();
    const QByteArray face = player::fontFace(font.file, font.index);
    QVERIFY(!face.isEmpty());
    QFile whole(font.file);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    if (whole.peek(4) == "ttcf")
        QVERIFY(face.size() < whole.size());
    else
        QCOMPARE(face, whole.readAll());
    const QRawFont raw(face, 24);
    QVERIFY(raw.isValid());
    QVERIFY(font.fullName.startsWith(raw.familyName()));
    for (const QChar c : QStringLiteral("进入课程退出A"))
        QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
}

void TestFlashPlayerFont::refusesWhatIsNoFace_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("index");
    QTest::newRow("index beyond the collection") << QByteArray() << 999;
    QTest::newRow("negative index") << QByteArray() << -1;
    QTest::newRow("truncated collection") << QByteArray("ttcf\0\1\0\0\0\0\0\1\0\0\0\x20", 16) << 0;
    QTest::newRow("table beyond the end") << QByteArray("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10"
                                                        "\0\1\0\0\0\1\0\0\0\0\0\0"
                                                        "headxxxx\x7f\0\0\0\0\0\0\x10",
                                                        44)
                                          << 0;
}

void TestFlashPlayerFont::refusesWhatIsNoFace()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, index);
    QString file = player::findCjkFont().file;
    QTemporaryDir dir;
    if (!contents.isEmpty()) {
        file = dir.filePath(QStringLiteral("broken.ttc"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }
    QFile whole(file);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    if (whole.peek(4) != "ttcf")
        QSKIP("the system's Chinese font is no collection");
    QCOMPARE(player::fontFace(file, index), QByteArray());
}

QTEST_MAIN(TestFlashPlayerFont)

#include "tst_flashplayer_font.moc"
