// SPDX-License-Identifier: Apache-2.0
#include "CjkFont.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QResource>
#include <QtEndian>

#include <fontconfig/fontconfig.h>

namespace player {

namespace {

// Finds the system's Chinese font through fontconfig, describes the face built into the program,
// and turns a font file into the bytes of a single face. A CjkFont carries the file and index that
// sharedFontFace takes; it keeps one result per pair for the life of the process and falls back on
// fontFace for what it cannot use in place. For a collection, fontFace lays the face's tables out
// anew behind its directory, so the offsets and the checksum in the head table are rewritten.
const FcChar8 *fc(const char *text)
{
    return reinterpret_cast<const FcChar8 *>(text);
}

QString fcString(const FcChar8 *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// The English full name where the face lists several languages.
QString fullNameOf(FcPattern *face)
{
    QString first;
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(face, FC_FULLNAME, i, &name) == FcResultMatch; ++i) {
        FcChar8 *lang = nullptr;
        // Names and their languages are parallel lists, so the same index pairs them.
        if (FcPatternGetString(face, FC_FULLNAMELANG, i, &lang) == FcResultMatch &&
            fcString(lang) == QLatin1String("en"))
            return fcString(name);
        // Without an English name the first non-empty one serves; a face with no name gives an
        // empty string, which findCjkFont refuses.
        if (first.isEmpty())
            first = fcString(name);
    }
    return first;
}

// Checks no bounds: the caller must know that four bytes exist at the offset.
quint32 readU32(const QByteArray &data, qint64 at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

quint16 readU16(const QByteArray &data, qint64 at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

void writeU32(QByteArray &data, qint64 at, quint32 value)
{
    qToBigEndian(value, data.data() + at);
}

// Adds up the big-endian 32-bit words, wrapping at 2^32. Trailing bytes short of a word are left
// out, so fontFace pads its tables first.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qint64 at = 0; at + 4 <= data.size(); at += 4)
        sum += readU32(data, at);
    return sum;
}

} // namespace

QByteArray fontFace(const QString &file, int index)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = input.readAll();
    if (!data.startsWith("ttcf"))
        return data;
    // The size test comes first so that the face count at byte 8 can be read, and the sign test
    // before the cast. For index 2 the offset stands at byte 20, so 24 bytes are needed.
    if (data.size() < 12 || index < 0 || quint32(index) >= readU32(data, 8) ||
        data.size() < 16 + 4 * qint64(index))
        return {};
    const qint64 face = readU32(data, 12 + 4 * qint64(index));
    if (face + 12 > data.size())
        return {};
    const int tables = readU16(data, face + 4);
    const qint64 directory = 12 + 16 * qint64(tables);
    if (face + directory > data.size())
        return {};

    // The face's own table directory, followed by its tables, each on a 4-byte boundary.
    QByteArray out = data.mid(face, directory);
    qint64 head = -1;
    for (int i = 0; i < tables; ++i) {
        const qint64 record = 12 + 16 * qint64(i);
        // Offsets count from the start of the collection, not of the face, so the table is copied
        // from data at this offset alone.
        const qint64 offset = readU32(out, record + 8);
        const qint64 length = readU32(out, record + 12);
        if (offset + length > data.size())
            return {};
        // The current size of out is where this table will start, so head and the record are set
        // before the append.
        if (out.mid(record, 4) == "head")
            head = out.size();
        writeU32(out, record + 8, quint32(out.size()));
        out.append(data.constData() + offset, length);
        // A length of 10 gets 2 zero bytes and 12 gets none; the record keeps the unpadded length.
        out.append((4 - length % 4) % 4, '\0');
    }
    if (head >= 0 && head + 12 <= out.size()) {
        // The field must be zero while the file is summed; the value then stored makes the whole
        // file add up to 0xB1B0AFBA.
        writeU32(out, head + 8, 0);
        writeU32(out, head + 8, 0xB1B0AFBAu - checksum(out));
    }
    return out;
}

CjkFont findCjkFont()
{
    // Qt's font database has loaded fontconfig's configuration already; share it.
    if (!FcInit())
        return {};
    FcConfig *config = FcConfigGetCurrent();
    CjkFont font;
    FcPattern *pattern = FcNameParse(fc("Noto Sans CJK SC"));
    FcLangSet *langs = FcLangSetCreate();
    FcLangSetAdd(langs, fc("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    // FcFontMatch expects both substitutions to have been applied to the pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is ours to destroy, but path and covered point into it, so font takes its copies
    // before that.
    if (FcPattern *match = FcFontMatch(config, pattern, &result)) {
        FcChar8 *path = nullptr;
        FcLangSet *covered = nullptr;
        // The best match may be any font; only one that covers Chinese is of use.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &covered) == FcResultMatch &&
            FcLangSetHasLang(covered, fc("zh-cn")) == FcLangEqual) {
            font.file = QString::fromLocal8Bit(reinterpret_cast<const char *>(path));
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
                font.index = index;
            font.fullName = fullNameOf(match);
        }
        FcPatternDestroy(match);
    }
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    // Covers a failed match as well, since the file name is then still empty.
    if (!QFileInfo(font.file).isFile() || font.fullName.isEmpty())
        return {};
    return font;
}

const CjkFont &playerCjkFont()
{
    static const CjkFont font{QStringLiteral(":/fonts/cjk.otf"), 0,
                              QStringLiteral(VERADANE_CJK_FACE_NAME)};
    return font;
}

QByteArray sharedFontFace(const QString &file, int index)
{
    static QHash<QPair<QString, int>, QByteArray> faces;
    const QPair<QString, int> key(file, index);
    auto it = faces.find(key);
    if (it == faces.end()) {
        const QResource resource(file);
        // fromRawData copies nothing, so the resource must stay in place as long as the array is
        // used. Compressed resources and ordinary paths are left to fontFace.
        const QByteArray built =
            resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                          qsizetype(resource.size()))
                : QByteArray();
        // An empty result is kept too, so a file that could not be read is not tried again.
        it = faces.insert(
            key, !built.isEmpty() && !built.startsWith("ttcf") ? built : fontFace(file, index));
    }
    return it.value();
}

} // namespace player
