// SPDX-License-Identifier: Apache-2.0
#include "TestSupport.h"
#include "course/LessonFile.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// What one run left behind. A status of -1 with empty texts means the program did not start,
// crashed or ran out of time; no row expects -1, so such a run fails its test.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// lessonpack as a user runs it, with no display named: it needs none.
Run lessonpack(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed together with the display names, so that a platform chosen for the test run itself
    // does not reach the program and hide a need for a display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(LESSONPACK), arguments);
    Run run;
    // Returns the untouched Run after 120 s or a crash; a program still running is killed when the
    // QProcess goes out of scope.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// An unreadable file gives an empty array, which the test rejects before writing any lesson. The
// name is appended without a separator, so FAILURE_MOVIES_DIR has to end in one.
QByteArray readMovie(const QString &name)
{
    QFile file(QStringLiteral(FAILURE_MOVIES_DIR) + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// lessonpack check plays lesson files through the player's loader and says which showed and
// which failed, with Ruffle's reports behind each file's name.
class TestLessonCheck : public QObject
{
    Q_OBJECT

private slots:
    // The patterns in "said" are matched by position against standard output, those in "logged"
    // anywhere in standard error. An empty "quiet" means nothing is forbidden there.
    void checksEachLesson_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("said");   // patterns, one line of output each
        QTest::addColumn<QStringList>("logged"); // patterns, one line of standard error each
        QTest::addColumn<QString>("quiet");      // a pattern no line of standard error matches

        // clang-format off
        QTest::newRow("a good lesson")
            << QStringList{"good.bak"} << 0 << QStringList{"^good\\.bak: shown, played 10 s$"}
            << QStringList() << "^good\\.bak: ";
        // The reason stands on standard output in the lesson's result line, while the report and
        // the closing count go to standard error.
        QTest::newRow("a lesson that throws while it is built")
            << QStringList{"throwing.bak"} << 1
            << QStringList{"^throwing\\.bak: failed: .*TypeError: Error #1009"}
            << QStringList{"^throwing\\.bak: Error running AVM2 construction",
                           "^lessonpack: 1 of 1 lessons failed$"}
            << "";
        // An error alone does not fail a lesson: the status stays 0, and the quiet pattern makes
        // sure that no closing count is printed.
        QTest::newRow("a lesson that throws once it runs, as Flash lets it")
            << QStringList{"late.bak"} << 0 << QStringList{"^late\\.bak: shown, played 10 s$"}
            << QStringList{"^late\\.bak: Error dispatching event \"enterFrame\": "
                           "TypeError: Error #1009"}
            << "^lessonpack: ";
        // One failure sets the status to 1 for the whole run, yet the good lesson keeps its own
        // result, and no report may carry its name.
        QTest::newRow("a file that holds no movie, beside a good lesson")
            << QStringList{"good.bak", "notes.bak"} << 1
            << QStringList{"^good\\.bak: shown, played 10 s$",
                           "^notes\\.bak: failed: the lesson file holds no Flash movie$"}
            << QStringList{"^notes\\.bak: the lesson file holds no Flash movie$",
                           "^lessonpack: 1 of 2 lessons failed$"}
            << "^good\\.bak: ";
        QTest::newRow("a lesson that hangs after its first frame")
            << QStringList{"hanging.bak"} << 1
            << QStringList{"^hanging\\.bak: failed: the movie gave no answer for [0-9.]+ s$"}
            << QStringList{"^lessonpack: 1 of 1 lessons failed$"}
            << "";
        QTest::newRow("a lesson that shows a new bitmap on every frame")
            << QStringList{"bitmaps.bak"} << 1
            << QStringList{"^bitmaps\\.bak: failed: the lesson used more than 700 MiB$"}
            << QStringList{"^bitmaps\\.bak: the lesson used more than 700 MiB$",
                           "^lessonpack: 1 of 1 lessons failed$"}
            << "";
        // The memory grows only after the lesson has been running for a while, so a check of the
        // first frames alone would miss it.
        QTest::newRow("a lesson that takes its bitmaps from its fourth second on")
            << QStringList{"late-bitmaps.bak"} << 1
            << QStringList{"^late-bitmaps\\.bak: failed: the lesson used more than 700 MiB$"}
            << QStringList{"^lessonpack: 1 of 1 lessons failed$"} << "";
        // This name is deliberately absent from the files written by the test.
        QTest::newRow("a missing file")
            << QStringList{"missing.bak"} << 1 << QStringList{"^missing\\.bak: cannot be read$"}
            << QStringList{"^lessonpack: 1 of 1 lessons failed$"} << "";
        // Wrong usage ends with 2, apart from the 1 of a failed lesson, and leaves standard output
        // empty.
        QTest::newRow("no file")
            << QStringList() << 2 << QStringList()
            << QStringList{"^usage: lessonpack check \\[--ruffle DIR\\] LESSON\\.bak\\.\\.\\.$"} << "";
        // clang-format on
    }
    void checksEachLesson()
    {
        QFETCH(QStringList, files);
        QFETCH(int, status);
        QFETCH(QStringList, said);
        QFETCH(QStringList, logged);
        QFETCH(QString, quiet);

        testsupport::TempFolder folder;
        // Every row gets the same seven files and names only those it wants checked. The variable
        // does not hide the namespace in lessons::shiftLesson below, since a name before :: is
        // looked up among namespaces and types only.
        const QList<QPair<QString, QByteArray>> lessons = {
            {QStringLiteral("good.bak"), readMovie(QStringLiteral("GoodLesson.swf"))},
            {QStringLiteral("throwing.bak"), readMovie(QStringLiteral("ThrowingLesson.swf"))},
            {QStringLiteral("late.bak"), readMovie(QStringLiteral("LateThrowingLesson.swf"))},
            {QStringLiteral("hanging.bak"), readMovie(QStringLiteral("HangingLesson.swf"))},
            {QStringLiteral("bitmaps.bak"), readMovie(QStringLiteral("BitmapLesson.swf"))},
            {QStringLiteral("late-bitmaps.bak"), readMovie(QStringLiteral("LateBitmapLesson.swf"))},
            {QStringLiteral("notes.bak"), QByteArray("A teacher's notes, not a movie.\n")}};
        for (const auto &[name, movie] : lessons) {
            QVERIFY(!movie.isEmpty());
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Comparing with the movie's own size checks two things: the write was complete, and
            // shifting kept the length. Each file is closed, and so flushed, at the end of its
            // round, before the program reads it.
            QCOMPARE(file.write(lessons::shiftLesson(movie)), movie.size());
        }

        // The folder is the working directory, so bare names such as good.bak are found and come
        // back unchanged at the start of the output lines.
        const Run run = lessonpack(QStringList{QStringLiteral("check")} + files, folder.folder());
        QVERIFY2(run.status == status, qPrintable(run.out + run.err));
        const QStringList outLines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Empty parts are skipped because the last newline would otherwise add one. The equal
        // counts also keep at(i) in the loop below within range.
        QCOMPARE(outLines.size(), said.size());
        for (int i = 0; i < said.size(); ++i)
            QVERIFY2(outLines.at(i).contains(QRegularExpression(said.at(i))),
                     qPrintable(outLines.at(i)));
        // The whole text is searched at once, so the multiline option is what lets ^ and $ match
        // at each line. Further lines are allowed.
        for (const QString &pattern : logged)
            QVERIFY2(
                run.err.contains(QRegularExpression(pattern, QRegularExpression::MultilineOption)),
                qPrintable(run.err));
        // An empty pattern matches any text, so without this condition each row with no quiet
        // pattern would fail.
        if (!quiet.isEmpty())
            QVERIFY2(
                !run.err.contains(QRegularExpression(quiet, QRegularExpression::MultilineOption)),
                qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestLessonCheck)
#include "tst_lessoncheck.moc"
