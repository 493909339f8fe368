// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

namespace lessons {

// The leading bytes of a lesson file that are stored shifted by their position.
constexpr int kLessonPrefixLength = VERADANE_LESSON_PREFIX_LENGTH;

// The largest movie a lesson may declare. Lesson movies are a few MiB; the limit keeps a
// forged header or a zlib bomb from making a check unpack gigabytes.
constexpr quint32 kMaxMovieLength = 64 * 1024 * 1024;

// Movie bytes to lesson-file bytes: byte i of the first min(size, prefixLength)
// is stored as (byte + i) mod 256, the rest unchanged.
QByteArray shiftLesson(QByteArray movie, int prefixLength = kLessonPrefixLength);
// Lesson-file bytes back to movie bytes; the exact inverse of shiftLesson.
QByteArray unshiftLesson(QByteArray stored, int prefixLength = kLessonPrefixLength);

// What a movie's header says, as far as it was read.
struct MovieHeader
{
    QString signature; // "FWS", "CWS" or "ZWS" when recognised
    int version = 0;
    quint32 declaredLength = 0; // the uncompressed length the header declares
};

// Whether the bytes form a whole Flash movie: a known signature, a sane version, a
// declared length of at most kMaxMovieLength, and a body that matches it. A zlib body
// is unpacked in small pieces and counted, never held, and never beyond the declared length.
// header gets what the header says, also when the movie is refused; error why it is not a
// movie.
bool checkMovie(const QByteArray &movie, MovieHeader *header = nullptr, QString *error = nullptr);

} // namespace lessons
