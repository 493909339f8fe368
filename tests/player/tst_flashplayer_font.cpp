// SPDX-License-Identifier: Apache-2.0
#include "player/flash/CjkFont.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

#include <iconv.h>

using player::CjkFont;

namespace {

// Every character that glibc's converter makes of the byte sequences of encoding: the single
// bytes from 0x20, then each lead byte from 0x81 with each trail byte from 0x40 when twoByte.
// Control characters, which draw nothing, and the user-defined areas, which map to the private
// use area, are left out: no font knows them.
QList<char32_t> decodedCharacters(const char *encoding, bool twoByte)
{
    QList<char32_t> characters;
    iconv_t convert = iconv_open("UTF-32LE", encoding);
    if (convert == iconv_t(-1))
        return characters;
    auto decode = [&](QByteArray bytes) {
        char32_t out[4] = {};
        char *in = bytes.data();
        size_t inLeft = size_t(bytes.size());
        char *outAt = reinterpret_cast<char *>(out);
        size_t outLeft = sizeof(out);
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        if (iconv(convert, &in, &inLeft, &outAt, &outLeft) == size_t(-1) || inLeft != 0 ||
            sizeof(out) - outLeft != sizeof(char32_t))
            return;
        if ((out[0] >= 0xE000 && out[0] <= 0xF8FF) ||
            QChar::category(out[0]) == QChar::Other_Control)
            return;
        characters.append(out[0]);
    };
    if (twoByte) {
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                decode(QByteArray(pair, 2));
            }
        }
    } else {
        for (int byte = 0x20; byte <= 0xFF; ++byte)
            decode(QByteArray(1, char(byte)));
    }
    iconv_close(convert);
    return characters;
}

// Every character of the files' text (UTF-8) but for control characters, each once.
QList<char32_t> sourceCharacters(const QStringList &files)
{
    QList<char32_t> characters;
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const char32_t c : QString::fromUtf8(file.readAll()).toUcs4()) {
            if (QChar::category(c) != QChar::Other_Control && !characters.contains(c))
                characters.append(c);
        }
    }
    return characters;
}

// The points of an outline at 1000 units to the em. QPainterPath closes a contour whose end is
// not quite its start with a line, which is left out.
QList<QPainterPath::Element> outlinePoints(const QPainterPath &path)
{
    QList<QPainterPath::Element> points;
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo())
            start = e;
        const bool lastOfContour = i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo();
        if (e.isLineTo() && lastOfContour && qAbs(e.x - start.x()) <= 1 &&
            qAbs(e.y - start.y()) <= 1)
            continue;
        points.append(e);
    }
    return points;
}

// The same outline, point by point. FreeType reads the outlines of the whole face, whose hints
// the cut drops, off by up to a font unit.
bool sameOutline(const QPainterPath &a, const QPainterPath &b)
{
    const QList<QPainterPath::Element> p = outlinePoints(a);
    const QList<QPainterPath::Element> q = outlinePoints(b);
    if (p.size() != q.size() || a.fillRule() != b.fillRule())
        return false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i].type != q[i].type || qAbs(p[i].x - q[i].x) > 1 || qAbs(p[i].y - q[i].y) > 1)
            return false;
    }
    return true;
}

} // namespace

// The Chinese font handed to Ruffle: found through fontconfig, one face of its collection.
class TestFlashPlayerFont : public QObject
{
    Q_OBJECT
private slots:
    void findsAChineseFont()
    {
        const CjkFont font = player::findCjkFont();
        QVERIFY2(QFile::exists(font.file), qPrintable(font.file));
        QVERIFY(!font.fullName.isEmpty());
        QVERIFY(font.index >= 0);
    }
    void extractsTheFaceOfACollection()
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
    void refusesWhatIsNoFace_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("index");
        QTest::newRow("index beyond the collection") << QByteArray() << 999;
        QTest::newRow("negative index") << QByteArray() << -1;
        QTest::newRow("truncated collection")
            << QByteArray("ttcf\0\1\0\0\0\0\0\1\0\0\0\x20", 16) << 0;
        QTest::newRow("table beyond the end") << QByteArray("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10"
                                                            "\0\1\0\0\0\1\0\0\0\0\0\0"
                                                            "headxxxx\x7f\0\0\0\0\0\0\x10",
                                                            44)
                                              << 0;
    }
    void refusesWhatIsNoFace()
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
    void playerFaceDrawsEveryCharacter_data()
    {
        QTest::addColumn<QList<char32_t>>("characters");
        QTest::addColumn<int>("least"); // what glibc's table holds, give or take
        QTest::newRow("ASCII and Latin-1") << decodedCharacters("ISO-8859-1", false) << 190;
        QTest::newRow("GBK, code page 936") << decodedCharacters("CP936", true) << 21000;
        QTest::newRow("GBK, single bytes") << decodedCharacters("CP936", false) << 95;
        QTest::newRow("GB18030, two-byte codes") << decodedCharacters("GB18030", true) << 21000;
        QTest::newRow("the menu's, the demo course's and the tests' text")
            << sourceCharacters(QStringLiteral(VERADANE_FONT_TEXT_SOURCES).split(QLatin1Char('|')))
            << 150;
    }
    // Every character has a glyph in the cut face, and draws there as in the system's whole face:
    // the same outline and the same advance.
    void playerFaceDrawsEveryCharacter()
    {
        QFETCH(QList<char32_t>, characters);
        QFETCH(int, least);
        QVERIFY2(characters.size() >= least, qPrintable(QString::number(characters.size())));

        // At the size of the faces' em, so that outlines compare in the fonts' own units.
        constexpr int em = 1000;
        const CjkFont &font = player::playerCjkFont();
        const QRawFont cut(player::sharedFontFace(font.file, font.index), em,
                           QFont::PreferNoHinting);
        const CjkFont system = player::findCjkFont();
        const QRawFont whole(player::sharedFontFace(system.file, system.index), em,
                             QFont::PreferNoHinting);
        QVERIFY(cut.isValid());
        QVERIFY(whole.isValid());
        QStringList missing;
        QStringList changed;
        for (const char32_t c : characters) {
            const QString text = QString::fromUcs4(&c, 1);
            const QString name = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            const QList<quint32> glyphs = cut.glyphIndexesForString(text);
            const QPainterPath path =
                glyphs.size() == 1 ? cut.pathForGlyph(glyphs.first()) : QPainterPath();
            // A glyph that is there but has no outline draws nothing either.
            if (glyphs.size() != 1 || glyphs.first() == 0 ||
                (!QChar::isSpace(c) && path.isEmpty())) {
                missing.append(name);
                continue;
            }
            // The one character that the whole face lacks is drawn by the cut (cjk-font.py).
            const QList<quint32> wholeGlyphs = whole.glyphIndexesForString(text);
            if (wholeGlyphs.size() != 1 || wholeGlyphs.first() == 0)
                continue;
            if (!sameOutline(path, whole.pathForGlyph(wholeGlyphs.first())) ||
                cut.advancesForGlyphIndexes(glyphs) != whole.advancesForGlyphIndexes(wholeGlyphs))
                changed.append(name);
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 characters have no glyph: %3")
                                .arg(missing.size())
                                .arg(characters.size())
                                .arg(missing.mid(0, 40).join(QLatin1Char(' ')))));
        QVERIFY2(changed.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 characters draw otherwise than in %3: %4")
                                .arg(changed.size())
                                .arg(characters.size())
                                .arg(system.file, changed.mid(0, 40).join(QLatin1Char(' ')))));
    }
    void playerFaceIsNamedAsRuffleFindsIt()
    {
        // Ruffle registers the face under its full name, which the page then asks for.
        const CjkFont &font = player::playerCjkFont();
        const QByteArray face = player::sharedFontFace(font.file, font.index);
        const QRawFont raw(face, 24);
        QVERIFY(raw.isValid());
        QCOMPARE(font.fullName, player::findCjkFont().fullName);
        QVERIFY2(font.fullName.startsWith(raw.familyName()), qPrintable(raw.familyName()));
        // Cut, not the whole face of 16 MiB.
        QVERIFY2(face.size() < 8 * 1024 * 1024, qPrintable(QString::number(face.size())));
        // The same bytes for every player of the process.
        QCOMPARE(player::sharedFontFace(font.file, font.index).constData(), face.constData());
    }
};

QTEST_MAIN(TestFlashPlayerFont)

#include "tst_flashplayer_font.moc"
