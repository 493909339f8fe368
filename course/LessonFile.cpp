#include "LessonFile.h"

#include <QtEndian>

#include <zlib.h>

namespace lessons {

namespace {

constexpr int kHeaderSize = 8;
constexpr int kHighestVersion = 60;

QByteArray shifted(QByteArray bytes, int prefixLength, int direction)
{
    const int n = qMin<qsizetype>(bytes.size(), qMax(prefixLength, 0));
    char *data = bytes.data();
    for (int i = 0; i < n; ++i)
        data[i] = char((quint8(data[i]) + direction * i) & 0xFF);
    return bytes;
}

// Unpacks a zlib body in small pieces, counting what comes out and keeping none of it,
// and never asks zlib for more than one byte past the expected length.
bool bodyUnpacksTo(const QByteArray &compressed, quint32 expected, quint32 declared,
                   QString *problem)
{
    constexpr qsizetype kInputPiece = 1 << 20;
    char output[1 << 16];
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) {
        *problem = QStringLiteral("zlib could not start unpacking");
        return false;
    }
    quint64 produced = 0;
    qsizetype fed = 0;
    int status = Z_OK;
    for (;;) {
        if (stream.avail_in == 0 && fed < compressed.size()) {
            const qsizetype piece = qMin(kInputPiece, compressed.size() - fed);
            stream.next_in =
                reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + fed));
            stream.avail_in = uInt(piece);
            fed += piece;
        }
        const quint64 room = qMin<quint64>(sizeof output, quint64(expected) + 1 - produced);
        stream.next_out = reinterpret_cast<Bytef *>(output);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (produced > expected || status == Z_STREAM_END)
            break;
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && fed == compressed.size())
            break;
        if (status != Z_OK)
            break;
    }
    const QString zlibMessage = QString::fromLatin1(stream.msg ? stream.msg : "");
    inflateEnd(&stream);

    const quint64 length = produced + (declared - expected);
    if (produced > expected) {
        *problem = QStringLiteral("the compressed body unpacks to more than the declared %1 bytes")
                       .arg(declared);
    } else if (status == Z_STREAM_END && produced < expected) {
        *problem = QStringLiteral("the compressed body unpacks to %1 bytes, not the declared %2")
                       .arg(length)
                       .arg(declared);
    } else if (status == Z_BUF_ERROR) {
        *problem =
            QStringLiteral("the compressed body ends early, after %1 of the declared %2 bytes")
                .arg(length)
                .arg(declared);
    } else if (status != Z_STREAM_END) {
        *problem = QStringLiteral("the compressed body is damaged after %1 bytes (zlib: %2)")
                       .arg(length)
                       .arg(zlibMessage.isEmpty() ? QString::number(status) : zlibMessage);
    } else {
        return true;
    }
    return false;
}

} // namespace

QByteArray shiftLesson(QByteArray movie, int prefixLength)
{
    return shifted(std::move(movie), prefixLength, +1);
}

QByteArray unshiftLesson(QByteArray stored, int prefixLength)
{
    return shifted(std::move(stored), prefixLength, -1);
}

MovieCheck checkMovie(const QByteArray &movie)
{
    MovieCheck check;
    if (movie.size() < kHeaderSize) {
        check.problem =
            QStringLiteral("only %1 bytes, shorter than a movie header").arg(movie.size());
        return check;
    }
    const QByteArray signature = movie.left(3);
    if (signature != "FWS" && signature != "CWS" && signature != "ZWS") {
        check.problem = QStringLiteral("no movie signature (starts with %1)")
                            .arg(QString::fromLatin1(movie.left(3).toHex(' ')));
        return check;
    }
    check.signature = QString::fromLatin1(signature);
    check.version = quint8(movie.at(3));
    check.declaredLength = qFromLittleEndian<quint32>(movie.constData() + 4);
    if (check.version < 1 || check.version > kHighestVersion) {
        check.problem = QStringLiteral("implausible movie version %1").arg(check.version);
        return check;
    }
    if (check.declaredLength < quint32(kHeaderSize)) {
        check.problem = QStringLiteral("declared length %1 is shorter than the header")
                            .arg(check.declaredLength);
        return check;
    }

    if (check.declaredLength > kMaxMovieLength) {
        check.problem = QStringLiteral("declares %1 bytes, more than the %2 MiB a lesson movie "
                                       "may have")
                            .arg(check.declaredLength)
                            .arg(kMaxMovieLength / (1024 * 1024));
        return check;
    }

    if (signature == "FWS") {
        if (quint32(movie.size()) != check.declaredLength) {
            check.problem = QStringLiteral("%1 bytes, but the header declares %2")
                                .arg(movie.size())
                                .arg(check.declaredLength);
            return check;
        }
    } else if (signature == "CWS") {
        if (!bodyUnpacksTo(movie.mid(kHeaderSize), check.declaredLength - kHeaderSize,
                           check.declaredLength, &check.problem))
            return check;
    } else {
        // LZMA body: 4 bytes compressed length, 5 bytes properties, then the data.
        constexpr int kLzmaHeader = 12 + 5;
        if (movie.size() < kLzmaHeader) {
            check.problem = QStringLiteral("truncated LZMA header");
            return check;
        }
        const quint32 packed = qFromLittleEndian<quint32>(movie.constData() + 8);
        if (quint64(movie.size()) < quint64(kLzmaHeader) + packed) {
            check.problem = QStringLiteral("%1 bytes, but the compressed body needs %2")
                                .arg(movie.size())
                                .arg(quint64(kLzmaHeader) + packed);
            return check;
        }
    }
    check.ok = true;
    return check;
}

} // namespace lessons
