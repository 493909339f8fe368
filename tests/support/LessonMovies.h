// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

// Hand-made movies for the lesson-file tests: headers that declare any length, and
// zlib bodies that unpack to far more than they take.
namespace lessontest {

inline QByteArray movieHeader(const char *signature, quint32 declared)
{
    QByteArray header(signature, 3);
    header.append(char(9));
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(declared, length.data());
    return header + length;
}

// The zlib stream of `count` zero bytes, deflated piece by piece so that only the
// compressed stream is ever held; 512 MiB of zeros take about 510 KiB.
inline QByteArray deflatedZeros(quint64 count)
{
    static const char zeros[1 << 16] = {};
    z_stream stream = {};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return {};
    QByteArray compressed;
    char output[1 << 16];
    quint64 left = count;
    int status = Z_OK;
    do {
        const quint64 piece = qMin<quint64>(sizeof zeros, left);
        left -= piece;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros));
        stream.avail_in = uInt(piece);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(output);
            stream.avail_out = sizeof output;
            status = deflate(&stream, flush);
            compressed.append(output, qsizetype(sizeof output - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (left > 0);
    deflateEnd(&stream);
    return status == Z_STREAM_END ? compressed : QByteArray();
}

// The zlib stream of some bytes.
inline QByteArray deflated(const QByteArray &bytes)
{
    return qCompress(bytes, 9).mid(4); // without Qt's size prefix
}

} // namespace lessontest
