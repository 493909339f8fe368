// SPDX-License-Identifier: Apache-2.0
#include "LessonPack.h"

#include "course/LessonFile.h"
#include "course/LessonTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lessons {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kUsageText[] = "usage: lessonpack pack IN.swf OUT.bak\n"
                          "       lessonpack unpack IN.bak OUT.swf\n"
                          "       lessonpack verify FOLDER\n"
                          "       lessonpack check [--ruffle DIR] LESSON.bak...\n";

// A file that cannot be opened and one that fails partway through reading both return false with
// error set, while an empty file is a success with no bytes.
bool readAll(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    // QFile::readAll returns whatever it got before a failure, so only the error state tells a
    // cut-short read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The output appears whole or not at all: written beside its target, then renamed.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // With the fallback off, a folder that refuses the temporary file makes open fail instead of
    // the target being overwritten in place.
    file.setDirectWriteFallback(false);
    // The tests run in this order so that commit, which does the rename, is reached only after
    // every byte was accepted. On an earlier failure the temporary file is dropped and an existing
    // target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Canonical paths resolve links and "..", so two spellings of one file compare equal.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // canonicalFilePath() is empty for a missing file, so without this test two missing paths
    // would count as the same file.
    if (!second.exists())
        return false;
    return first.canonicalFilePath() == second.canonicalFilePath();
}

QString describe(const MovieHeader &check)
{
    return QStringLiteral("%1 version %2, %3 bytes uncompressed")
        .arg(check.signature)
        .arg(check.version)
        .arg(check.declaredLength);
}

// Both directions run checkMovie on the unshifted movie before anything is written, so input that
// fails the check leaves the output path untouched. The caller must have checked that arguments
// holds the command and two paths.
int convert(const QStringList &arguments, QTextStream &out, QTextStream &err, bool packing)
{
    const QString &in = arguments.at(1);
    const QString &outPath = arguments.at(2);
    if (sameFile(in, outPath)) {
        err << "lessonpack: " << outPath << " is the input file; choose another output\n";
        return kFailed;
    }
    QByteArray bytes;
    QString error;
    if (!readAll(in, &bytes, &error)) {
        err << "lessonpack: " << error << '\n';
        return kFailed;
    }
    // When packing, the input is the movie itself; when unpacking, the shift has to be undone
    // before the header can be read.
    const QByteArray movie = packing ? bytes : unshiftLesson(bytes);
    MovieHeader check;
    if (!checkMovie(movie, &check, &error)) {
        err << "lessonpack: " << in << (packing ? " is not a movie: " : " does not hold a movie: ")
            << error << "; nothing written\n";
        return kFailed;
    }
    const QByteArray result = packing ? shiftLesson(bytes) : movie;
    if (!writeAtomically(outPath, result, &error)) {
        err << "lessonpack: " << error << '\n';
        return kFailed;
    }
    out << (packing ? "packed " : "unpacked ") << in << " -> " << outPath << " (" << describe(check)
        << ")\n";
    return kOk;
}

// A bad lesson does not stop the loop: each one gets its own line on out, and err gets only the
// total, so one run shows every problem in the folder.
int verify(const QString &folder, QTextStream &out, QTextStream &err)
{
    const QDir bak(QDir(folder).filePath(QStringLiteral("BAK")));
    if (!bak.exists()) {
        err << "lessonpack: " << QDir::toNativeSeparators(bak.path()) << " does not exist\n";
        return kFailed;
    }
    int problems = 0;
    for (int code : lessonCodes()) {
        const QString relative = lessonFilePath(code);
        const QString path = QDir(folder).filePath(relative);
        QByteArray bytes;
        QString error;
        if (!QFileInfo(path).isFile()) {
            out << relative << ": missing\n";
            ++problems;
            continue;
        }
        if (!readAll(path, &bytes, &error)) {
            out << relative << ": " << error << '\n';
            ++problems;
            continue;
        }
        MovieHeader check;
        if (checkMovie(unshiftLesson(bytes), &check, &error)) {
            out << relative << ": ok, " << describe(check) << '\n';
        } else {
            out << relative << ": not a movie: " << error << '\n';
            ++problems;
        }
    }
    if (problems > 0) {
        err << "lessonpack: " << problems << " of " << lessonCodes().size()
            << " lessons have problems\n";
        return kFailed;
    }
    out << "all " << lessonCodes().size() << " lessons ok\n";
    return kOk;
}

} // namespace

int runLessonPack(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // value(0) gives an empty string for an empty list, so a call with no arguments falls through
    // to the usage text.
    const QString command = arguments.value(0);
    // The count includes the command itself, so 3 means two paths, which is what lets convert use
    // at(1) and at(2) unchecked.
    if ((command == QLatin1String("pack") || command == QLatin1String("unpack")) &&
        arguments.size() == 3)
        return convert(arguments, out, err, command == QLatin1String("pack"));
    if (command == QLatin1String("verify") && arguments.size() == 2)
        return verify(arguments.at(1), out, err);
    // The text also lists check, which main handles itself before it would get here.
    err << kUsageText;
    return kUsage;
}

} // namespace lessons
