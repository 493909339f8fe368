// SPDX-License-Identifier: Apache-2.0
// The lesson-file decoder: unshiftLesson is undone by shiftLesson for any prefix length, and
// checkMovie accepts a compressed movie exactly when zlib unpacks its body, whole, to the
// length its header declares, whether it is read as stored or as decoded.

#include "course/LessonFile.h"

#include <QtEndian>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "lesson file property broken: %s\n", what);
    abort();
}

// Whether the zlib stream of body ends after exactly length bytes.
bool inflatesTo(const QByteArray &body, quint32 length)
{
    const std::unique_ptr<Bytef[]> out(new Bytef[size_t(length) + 1]);
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        fail("zlib could not start");
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = out.get();
    stream.avail_out = uInt(length) + 1;
    int status;
    do {
        status = inflate(&stream, Z_NO_FLUSH);
    } while (status == Z_OK);
    const bool whole = status == Z_STREAM_END && stream.total_out == length;
    inflateEnd(&stream);
    return whole;
}

void checkAgainstZlib(const QByteArray &movie)
{
    QString error;
    const bool ok = lessons::checkMovie(movie, nullptr, &error);
    if (ok != error.isEmpty())
        fail("a refusal without a reason, or a reason with an acceptance");
    if (movie.size() < 8 || !movie.startsWith("CWS"))
        return;
    const int version = quint8(movie[3]);
    const quint32 declared = qFromLittleEndian<quint32>(movie.constData() + 4);
    if (version < 1 || version > 60 || declared < 8 || declared > lessons::kMaxMovieLength) {
        if (ok)
            fail("a movie with an impossible header is accepted");
        return;
    }
    if (ok != inflatesTo(movie.mid(8), declared - 8))
        fail(ok ? "a damaged compressed movie is accepted" : "a whole compressed movie is refused");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stored =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const int prefix = size ? data[0] * 8 : lessons::kLessonPrefixLength;
    for (int length : {prefix, lessons::kLessonPrefixLength}) {
        if (lessons::shiftLesson(lessons::unshiftLesson(stored, length), length) != stored ||
            lessons::unshiftLesson(lessons::shiftLesson(stored, length), length) != stored)
            fail("shifting is not undone");
    }
    checkAgainstZlib(stored);
    checkAgainstZlib(lessons::unshiftLesson(stored));
    return 0;
}
