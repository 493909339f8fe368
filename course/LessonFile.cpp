// SPDX-License-Identifier: Apache-2.0
#include "LessonFile.h"

#include <QtEndian>

#include <zlib.h>

namespace lessons {

namespace {

constexpr int kHeaderSize = 8;
constexpr int kHighestVersion = 60;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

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
bool bodyUnpacksTo(const QByteArray &compressed, quint32 expected, quint32 declared, QString *error)
{
    constexpr qsizetype kInputPiece = 1 << 20;
    char output[1 << 16];
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) {
        return fail(error, QStringLiteral("zlib could not start unpacking"));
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
        return fail(error,
                    QStringLiteral("the compressed body unpacks to more than the declared %1 bytes")
                        .arg(declared));
    }
    if (status == Z_STREAM_END && produced < expected) {
        return fail(error,
                    QStringLiteral("the compressed body unpacks to %1 bytes, not the declared %2")
                        .arg(length)
                        .arg(declared));
    }
    if (status == Z_BUF_ERROR) {
        return fail(error, QStringLiteral(
                               "the compressed body ends early, after %1 of the declared %2 bytes")
                               .arg(length)
                               .arg(declared));
    }
    if (status != Z_STREAM_END) {
        return fail(error,
                    QStringLiteral("the compressed body is damaged after %1 bytes (zlib: %2)")
                        .arg(length)
                        .arg(zlibMessage.isEmpty() ? QString::number(status) : zlibMessage));
    }
    return true;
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

bool checkMovie(const QByteArray &movie, MovieHeader *header, QString *error)
{
    MovieHeader local;
    MovieHeader &info = header ? *header : local;
    info = MovieHeader();
    if (movie.size() < kHeaderSize) {
        return fail(error,
                    QStringLiteral("only %1 bytes, shorter than a movie header").arg(movie.size()));
    }
    const QByteArray signature = movie.left(3);
    if (signature != "FWS" && signature != "CWS" && signature != "ZWS") {
        return fail(error, QStringLiteral("no movie signature (starts with %1)")
                               .arg(QString::fromLatin1(movie.left(3).toHex(' '))));
    }
    info.signature = QString::fromLatin1(signature);
    info.version = quint8(movie.at(3));
    info.declaredLength = qFromLittleEndian<quint32>(movie.constData() + 4);
    if (info.version < 1 || info.version > kHighestVersion)
        return fail(error, QStringLiteral("implausible movie version %1").arg(info.version));
    if (info.declaredLength < quint32(kHeaderSize)) {
        return fail(error, QStringLiteral("declared length %1 is shorter than the header")
                               .arg(info.declaredLength));
    }

    if (info.declaredLength > kMaxMovieLength) {
        return fail(error, QStringLiteral("declares %1 bytes, more than the %2 MiB a lesson movie "
                                          "may have")
                               .arg(info.declaredLength)
                               .arg(kMaxMovieLength / (1024 * 1024)));
    }

    if (signature == "FWS") {
        if (quint32(movie.size()) != info.declaredLength) {
            return fail(error, QStringLiteral("%1 bytes, but the header declares %2")
                                   .arg(movie.size())
                                   .arg(info.declaredLength));
        }
    } else if (signature == "CWS") {
        if (!bodyUnpacksTo(movie.mid(kHeaderSize), info.declaredLength - kHeaderSize,
                           info.declaredLength, error))
            return false;
    } else {
        // LZMA body: 4 bytes compressed length, 5 bytes properties, then the data.
        constexpr int kLzmaHeader = 12 + 5;
        if (movie.size() < kLzmaHeader)
            return fail(error, QStringLiteral("truncated LZMA header"));
        const quint32 packed = qFromLittleEndian<quint32>(movie.constData() + 8);
        if (quint64(movie.size()) < quint64(kLzmaHeader) + packed) {
            return fail(error, QStringLiteral("%1 bytes, but the compressed body needs %2")
                                   .arg(movie.size())
                                   .arg(quint64(kLzmaHeader) + packed));
        }
    }
    return true;
}

} // namespace lessons
