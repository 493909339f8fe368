#include "LessonFile.h"

#include <QtEndian>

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

    if (signature == "FWS") {
        if (quint32(movie.size()) != check.declaredLength) {
            check.problem = QStringLiteral("%1 bytes, but the header declares %2")
                                .arg(movie.size())
                                .arg(check.declaredLength);
            return check;
        }
    } else if (signature == "CWS") {
        // qUncompress wants the expected size in front of the zlib stream.
        QByteArray stream(4, '\0');
        qToBigEndian<quint32>(check.declaredLength - kHeaderSize, stream.data());
        stream += movie.mid(kHeaderSize);
        const QByteArray body = qUncompress(stream);
        if (quint32(body.size()) + kHeaderSize != check.declaredLength) {
            check.problem = QStringLiteral("the compressed body does not unpack to the declared "
                                           "%1 bytes")
                                .arg(check.declaredLength);
            return check;
        }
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
