// SPDX-License-Identifier: Apache-2.0
#include "LessonMovies.h"
#include "TestSupport.h"
#include "course/LessonFile.h"
#include "course/LessonTable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>

using testsupport::TempFolder;

namespace {

// An unreadable file and an empty one both come back as empty bytes, so a test that needs the file
// to exist has to check that separately.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QVERIFY macros return from this helper only: a failed write marks the test as failed, yet
// the caller carries on. Leaving the function closes the file, so the bytes are on disk before
// lessonpack is started.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

struct Run
{
    // Stays -1 when the tool fails to start, crashes or times out, which matches none of the exit
    // codes the tests expect (0, 1 and 2).
    int status = -1;
    QString out;
    QString err;
};

// Each run may use at most 128 MiB of data: room for the largest movie a lesson may declare,
// while a check that believed a zlib bomb or a forged header would run out.
constexpr rlim_t kDataLimit = rlim_t(128) << 20;

Run lessonpack(const QStringList &arguments)
{
    QProcess process;
    // The modifier runs in the child before the program is executed, so the limit binds lessonpack
    // and leaves the test process alone. Soft and hard limit are equal, which keeps an
    // unprivileged child from raising it again.
    process.setChildProcessModifier([] {
        const rlimit limit{kDataLimit, kDataLimit};
        setrlimit(RLIMIT_DATA, &limit);
    });
    process.start(QStringLiteral(LESSONPACK), arguments);
    Run run;
    // A run still going after 30 seconds is given up, and the QProcess destructor kills it.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The course's lesson 23 with its header's declared length moved by delta.
QByteArray lesson23Declaring(qint64 delta)
{
    // Bytes 4 to 7 of the unpacked movie hold its length in little-endian order. Only these
    // change, so header and body disagree by exactly delta: a movie of 5000 bytes declares 5001
    // for +1 and 4999 for -1.
    QByteArray movie = lessons::unshiftLesson(readFile(QStringLiteral(COURSE_DIR "/23.bak")));
    const quint32 declared = qFromLittleEndian<quint32>(movie.constData() + 4);
    qToLittleEndian<quint32>(quint32(declared + delta), movie.data() + 4);
    return lessons::shiftLesson(movie);
}

quint32 lesson23Length()
{
    lessons::MovieHeader header;
    // Called for the header it fills in; the result of the check itself is not used here.
    lessons::checkMovie(lessons::unshiftLesson(readFile(QStringLiteral(COURSE_DIR "/23.bak"))),
                        &header);
    return header.declaredLength;
}

// A copy of the built demo course in a temporary program folder.
void copyCourse(const TempFolder &folder)
{
    QVERIFY(QDir(folder.folder()).mkdir(QStringLiteral("BAK")));
    for (int code : lessons::lessonCodes()) {
        const QString name = QStringLiteral("%1.bak").arg(code);
        QVERIFY2(QFile::copy(QDir(QStringLiteral(COURSE_DIR)).filePath(name),
                             folder.filePath(QStringLiteral("BAK/") + name)),
                 qPrintable(name));
    }
}

} // namespace

// Runs the built lessonpack program as a child process and judges it by exit code, output and the
// files it leaves behind. QtTest calls each private slot as a test, and a slot named with _data
// first supplies the rows for its namesake. Exit code 0 stands for success, 1 for refused or
// damaged input and 2 for wrong usage. Every test that touches files works in its own temporary
// folder, so no test depends on another having run.
class TestLessonPack : public QObject
{
    Q_OBJECT

private slots:
    void packAndUnpackRoundTrip()
    {
        TempFolder folder;
        const QString swf = QStringLiteral(LESSON12_SWF);
        const QByteArray movie = readFile(swf);
        // Settles that the fixture was read and is a movie before the tool is tried on it.
        QVERIFY(lessons::checkMovie(movie));

        const QString bak = folder.filePath(QStringLiteral("12.bak"));
        const Run pack = lessonpack({QStringLiteral("pack"), swf, bak});
        QCOMPARE(pack.status, 0);
        QCOMPARE(readFile(bak), lessons::shiftLesson(movie));
        // The tool must give the same bytes as the library call and as the lesson in the built
        // course.
        QCOMPARE(readFile(bak), readFile(QStringLiteral(COURSE_DIR "/12.bak")));

        const QString back = folder.filePath(QStringLiteral("12.swf"));
        const Run unpack = lessonpack({QStringLiteral("unpack"), bak, back});
        QCOMPARE(unpack.status, 0);
        QCOMPARE(readFile(back), movie);
        QCOMPARE(readFile(swf), movie);
        // The two files are 12.bak and 12.swf; the source movie lies outside this folder.
        QCOMPARE(QDir(folder.folder()).entryList(QDir::Files).size(), 2); // no temporary left
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("sameOutput");
        QTest::addColumn<QString>("message");

        const QByteArray movie = readFile(QStringLiteral(LESSON12_SWF));
        // The input needs the QByteArray wrapper because QtTest stores a bare literal as a
        // QString, which would not fit the column.
        QTest::newRow("pack a non-movie")
            << "pack" << QByteArray("just text, no movie") << false << "is not a movie";
        QTest::newRow("pack an already packed lesson")
            << "pack" << lessons::shiftLesson(movie) << false << "is not a movie";
        QTest::newRow("unpack a plain movie")
            << "unpack" << movie << false << "does not hold a movie";
        // left() returns everything when the array is shorter, so this row needs a packed lesson
        // of more than 2000 bytes.
        QTest::newRow("unpack a truncated lesson")
            << "unpack" << lessons::shiftLesson(movie).left(2000) << false
            << "does not hold a movie";
        // The header declares the largest length allowed, so the length limit does not reject it
        // and the unpacking itself has to stop. The body would grow to 512 MiB, four times the
        // data limit of the run.
        QTest::newRow("unpack a zlib bomb")
            << "unpack"
            << lessons::shiftLesson(lessontest::movieHeader("CWS", lessons::kMaxMovieLength) +
                                    lessontest::deflatedZeros(quint64(512) << 20))
            << false << "does not hold a movie: the compressed body unpacks to more than";
        // In this row and the next the input is valid for the command, leaving the shared path as
        // the only ground for refusal.
        QTest::newRow("pack onto its input") << "pack" << movie << true << "is the input file";
        QTest::newRow("unpack onto its input")
            << "unpack" << lessons::shiftLesson(movie) << true << "is the input file";
    }
    void refusals()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, input);
        QFETCH(bool, sameOutput);
        QFETCH(QString, message);

        TempFolder folder;
        const QString in = folder.filePath(QStringLiteral("in.dat"));
        const QString out = sameOutput ? in : folder.filePath(QStringLiteral("out.dat"));
        writeFile(in, input);
        // Earlier content in the output file shows whether a refused command truncated or replaced
        // it.
        if (!sameOutput)
            writeFile(out, "earlier output");

        const Run run = lessonpack({command, in, out});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // When input and output are the same file, this check covers the output too.
        QCOMPARE(readFile(in), input);
        if (!sameOutput)
            QCOMPARE(readFile(out), QByteArray("earlier output"));
    }

    void missingInput()
    {
        TempFolder folder;
        const Run run =
            lessonpack({QStringLiteral("pack"), folder.filePath(QStringLiteral("no.swf")),
                        folder.filePath(QStringLiteral("out.bak"))});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("cannot read")), qPrintable(run.err));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("out.bak"))));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        // Three arguments, as many as a correct pack call has, so that the command word alone is
        // wrong.
        QTest::newRow("unknown command") << QStringList{"shuffle", "a", "b"};
        QTest::newRow("pack without output") << QStringList{"pack", "a.swf"};
        QTest::newRow("verify with two folders") << QStringList{"verify", "a", "b"};
    }
    void usage()
    {
        QFETCH(QStringList, arguments);
        const Run run = lessonpack(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY(run.err.contains(QStringLiteral("usage: lessonpack pack IN.swf OUT.bak")));
    }

    void verify_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");

        QTest::newRow("good course") << "" << 0 << "BAK/46.bak: ok, CWS version 9";
        QTest::newRow("missing lesson") << "remove" << 1 << "BAK/23.bak: missing";
        QTest::newRow("truncated lesson") << "truncate" << 1 << "BAK/23.bak: not a movie";
        QTest::newRow("corrupt lesson") << "corrupt" << 1 << "BAK/23.bak: not a movie";
        QTest::newRow("unpacked movie in place of a lesson")
            << "plain" << 1 << "BAK/23.bak: not a movie";
        // The line is empty because verify() returns before it looks at it for this row.
        QTest::newRow("no BAK folder") << "nobak" << 1 << "";
        // The message ends in a newline here and in the rows below, which pins its end as well.
        // The figure 67108864 is 64 MiB in bytes.
        QTest::newRow("zlib bomb")
            << "bomb" << 1
            << "BAK/23.bak: not a movie: the compressed body unpacks to more than the declared "
               "67108864 bytes\n";
        QTest::newRow("20 bytes declaring 4 GiB")
            << "fourgib" << 1
            << "BAK/23.bak: not a movie: declares 4294967295 bytes, more than the 64 MiB a lesson "
               "movie may have\n";
        // Read from the course at run time, so the expected messages follow the lesson when it is
        // rebuilt. With a length of 5000 the longer row expects "5000 bytes, not the declared
        // 5001".
        const quint32 length = lesson23Length();
        QTest::newRow("declared one byte longer")
            << "longer" << 1
            << QStringLiteral("BAK/23.bak: not a movie: the compressed body unpacks to %1 bytes, "
                              "not the declared %2\n")
                   .arg(length)
                   .arg(length + 1);
        // Unpacking stops once the declared length is passed, so this message gives no actual
        // size.
        QTest::newRow("declared one byte shorter")
            << "shorter" << 1
            << QStringLiteral("BAK/23.bak: not a movie: the compressed body unpacks to more than "
                              "the declared %1 bytes\n")
                   .arg(length - 1);
    }
    void verify()
    {
        QFETCH(QString, damage);
        QFETCH(int, status);
        QFETCH(QString, line);

        TempFolder folder;
        copyCourse(folder);
        const QString victim = folder.filePath(QStringLiteral("BAK/23.bak"));
        const QByteArray good = readFile(victim);
        // The good course has an empty damage string, matches no branch and keeps its copy intact.
        if (damage == QLatin1String("remove")) {
            QVERIFY(QFile::remove(victim));
        } else if (damage == QLatin1String("truncate")) {
            writeFile(victim, good.left(good.size() / 2));
        } else if (damage == QLatin1String("corrupt")) {
            QByteArray bad = good;
            // Flips a single bit in the first packed byte. Writing through bad detaches it from
            // good, which keeps its bytes.
            bad[0] = char(bad[0] ^ 0x20);
            writeFile(victim, bad);
        } else if (damage == QLatin1String("plain")) {
            writeFile(victim, lessons::unshiftLesson(good));
        } else if (damage == QLatin1String("bomb")) {
            writeFile(victim, lessons::shiftLesson(
                                  lessontest::movieHeader("CWS", lessons::kMaxMovieLength) +
                                  lessontest::deflatedZeros(quint64(512) << 20)));
        } else if (damage == QLatin1String("fourgib")) {
            const QByteArray movie =
                lessontest::movieHeader("CWS", 0xFFFFFFFF) + lessontest::deflated("abcd");
            // Keeps the row's name true: a tiny file can still claim the largest length 32 bits
            // can hold.
            QCOMPARE(movie.size(), 20);
            writeFile(victim, lessons::shiftLesson(movie));
        } else if (damage == QLatin1String("longer")) {
            writeFile(victim, lesson23Declaring(+1));
        } else if (damage == QLatin1String("shorter")) {
            writeFile(victim, lesson23Declaring(-1));
        } else if (damage == QLatin1String("nobak")) {
            QVERIFY(QDir(folder.filePath(QStringLiteral("BAK"))).removeRecursively());
        }
        // Taken after the damage, since verify must leave even a broken lesson as it found it.
        const QByteArray before = readFile(victim);

        const Run run = lessonpack({QStringLiteral("verify"), folder.folder()});
        QCOMPARE(run.status, status);
        // Qt's own decompression warnings must not show up in either stream.
        QVERIFY2(!(run.out + run.err).contains(QStringLiteral("qUncompress")), qPrintable(run.err));
        // Without the folder there are no lines per lesson to count, only an error.
        if (damage == QLatin1String("nobak")) {
            QVERIFY2(run.err.contains(QStringLiteral("does not exist")), qPrintable(run.err));
            return;
        }
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each lesson gets one line, damaged or not, and a good course adds a closing one: 18
        // lines for 17 lessons, against 17 when one is damaged.
        QCOMPARE(lines.size(), lessons::lessonCodes().size() + (status == 0 ? 1 : 0));
        QVERIFY2(run.out.contains(line), qPrintable(run.out));
        // These counts, and the "1 of 17" below, are written out and must change together with the
        // number of lesson codes.
        QCOMPARE(run.out.count(QStringLiteral(": ok,")), status == 0 ? 17 : 16);
        if (status != 0)
            QVERIFY2(run.err.contains(QStringLiteral("1 of 17 lessons")), qPrintable(run.err));
        QCOMPARE(readFile(victim), before);
    }
};

// Needs no display, as it creates a QCoreApplication. The moc include after it is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLessonPack)
#include "tst_lessonpack.moc"
