// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/Main.h"
#include "shell/Texts.h"

#include "HttpServer.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using browsertest::ModalAnswerer;
using shell::TMain_Form;
using testsupport::HttpServer;
using testsupport::MessageBoxRecorder;

namespace {
// Prints from a shell window through Qt's print dialog and inspects the PDFs that come out. A CUPS
// server is started once for the run, while each test gets its own web server and window; when
// CUPS does not come up, the test that needs it is skipped. A test starts printing by key or
// script, a ModalAnswerer fills in the dialog through answerPrintDialog, and printFinished or the
// closing of the pop-up marks the end. pdfinfo then gives page count and size, and pdftoppm turns
// the pages into images whose dark areas show what was printed where.
const QString kQueue = QStringLiteral("lab-pdf");

// Two pages, each with a black square: on the left of the first, on the right of the second.
// QtWebEngine prints each page as an image, so the squares, not the text, show what printed.
QByteArray claimPages()
{
    // The squares are borders around an empty box, 25 mm on each side and so 50 mm across. Borders
    // print by default, whereas browsers usually leave out background colours. The auto margin
    // pushes the second square to the right edge.
    return R"(<!doctype html>
<html><head><meta charset="utf-8"><title>claim 42</title>
<style>
body{margin:0;font-size:12pt}
.mark{width:0;height:0;border:25mm solid #000}
.right{margin-left:auto}
.next{break-before:page}
</style></head><body>
<p>Claim 42 理赔</p><div class="mark"></div>
<div class="next"></div><div class="mark right"></div>
</body></html>
)";
}

// The CUPS server of cups_pdf_printer.sh with its cups-pdf queue, for the test's run.
class PdfPrinterServer
{
public:
    // Starts the script and waits until its queue answers. A failure is left in why() and does not
    // fail the test, so that printing to a file can still be checked without CUPS.
    explicit PdfPrinterServer(int lifetimeSeconds)
    {
        if (!m_folder.isValid()) {
            m_why = QStringLiteral("no temporary folder");
            return;
        }
        // The script's output goes straight to the test's own, so it shows up in the log and no
        // pipe has to be drained.
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(VERADANE_CUPS_PDF_PRINTER),
                        {m_folder.path(), QString::number(lifetimeSeconds)});
        const QString socket = this->socket();
        QDeadlineTimer deadline(20000);
        // Ends when the socket appears, the process ends or 20 seconds are over. waitForFinished
        // doubles as the pause between looks and notices an early exit.
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning &&
               !QFile::exists(socket))
            m_process.waitForFinished(50);
        // Also true when the program could not be started at all. If time ran out with the process
        // still running, the lpstat call below reports the failure.
        if (m_process.state() == QProcess::NotRunning) {
            m_why =
                QStringLiteral("the CUPS server did not start (exit %1)").arg(m_process.exitCode());
            return;
        }
        // A socket file alone does not prove that the server answers or has the queue.
        if (!lpstat({QStringLiteral("-p"), kQueue}))
            m_why = QStringLiteral("the CUPS server does not answer for %1").arg(kQueue);
    }
    ~PdfPrinterServer()
    {
        m_process.terminate(); // timeout hands it on to cupsd
        // The process gets ten seconds to end by itself before it is killed; the folder it works
        // in is removed after that.
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    // Empty when the server is up with its queue; otherwise why not.
    QString why() const { return m_why; }
    // Lies in the folder handed to the script. It can be asked for whether or not the server came
    // up.
    QString socket() const { return m_folder.filePath(QStringLiteral("cups.sock")); }
    QString outFolder() const { return m_folder.filePath(QStringLiteral("out")); }
    // The queue's jobs that reached the end ("completed") or all of them ("all").
    int jobs(const QString &which) const
    {
        QString out;
        // A failed lpstat gives -1, which cannot be mistaken for an empty queue's 0.
        if (!lpstat({QStringLiteral("-W"), which, QStringLiteral("-o"), kQueue}, &out))
            return -1;
        // lpstat -o writes one line per job, so the newlines are the count.
        return int(out.count(QLatin1Char('\n')));
    }

private:
    bool lpstat(QStringList arguments, QString *output = nullptr) const
    {
        QByteArray out;
        // The two prepends run in reverse: {"-p", "lab-pdf"} becomes {"-h", socket, "-p",
        // "lab-pdf"}. The server option has to come first to apply to what follows it.
        arguments.prepend(socket());
        arguments.prepend(QStringLiteral("-h"));
        if (testsupport::runProgram(QStringLiteral(VERADANE_LPSTAT), arguments, 10000, &out) != 0)
            return false;
        // The caller's string is written only on success and stays as it was otherwise.
        if (output)
            *output = QString::fromLocal8Bit(out);
        return true;
    }

    // Declared before the process, so the folder is deleted after the process object is gone.
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_why;
};

// What pdfinfo says of a file: its page count and page size in points.
struct PdfFacts
{
    // Stays 0 when pdfinfo fails, which makes the caller's page count comparison fail.
    int pages = 0;
    QSizeF size;
};

PdfFacts pdfFacts(const QString &file)
{
    QByteArray out;
    PdfFacts facts;
    if (testsupport::runProgram(QStringLiteral(VERADANE_PDFINFO), {file}, 20000, &out) != 0)
        return facts;
    const QString text = QString::fromUtf8(out);
    // Multiline mode lets ^ match at the start of a line inside the output. Without a match the
    // capture is empty and toInt() gives 0.
    facts.pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(text)
            .captured(1)
            .toInt();
    // A line such as "Page size: 419.528 x 595.276 pts (A5)" gives 419.528 and 595.276; what
    // follows "pts" is ignored.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                           QRegularExpression::MultilineOption)
            .match(text);
    facts.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return facts;
}

// For each page of file, the share of dark pixels in its left and its right half.
QList<QPair<qreal, qreal>> darkHalves(const QString &file, const QString &folder)
{
    // pdftoppm adds a dash, the page number and ".png" to this prefix. The folder should hold no
    // other page-*.png files, since they would be counted as pages.
    const QString prefix = QDir(folder).filePath(QStringLiteral("page"));
    QList<QPair<qreal, qreal>> halves;
    // At 20 dpi an A4 page is only about 165 by 234 pixels: coarse, but enough to place a 50 mm
    // square and quick to scan pixel by pixel.
    if (testsupport::runProgram(QStringLiteral(VERADANE_PDFTOPPM),
                                {QStringLiteral("-r"), QStringLiteral("20"),
                                 QStringLiteral("-gray"), QStringLiteral("-png"), file, prefix},
                                20000) != 0)
        return halves;
    QStringList pages = QDir(folder).entryList({QStringLiteral("page-*.png")}, QDir::Files);
    // Sorted by name, so that the list's order is the page order the caller relies on.
    pages.sort();
    for (const QString &name : std::as_const(pages)) {
        const QImage image(QDir(folder).filePath(name));
        int dark[2] = {0, 0};
        const int half = image.width() / 2;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels lighter than mid-grey, such as the pale edges of small text, do not count
                // as dark.
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark[x < half ? 0 : 1];
            }
        }
        const qreal area = qreal(half) * image.height();
        // Shares rather than pixel counts, so the same limits fit A4 and A5. With an odd width the
        // middle column falls in the right half: 165 splits into 82 and 83.
        halves.append({dark[0] / area, dark[1] / area});
    }
    return halves;
}

// Chooses printer (a queue, or "Print to File (PDF)" with file) in the print dialog, then
// prints or cancels.
void answerPrintDialog(QWidget *dialog, const QString &printer, const QString &file, bool print)
{
    // The controls are found by their object names in Qt's own dialog. A failed QVERIFY leaves
    // just this function: the dialog stays open and the caller carries on.
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    QVERIFY(printers);
    const int index = printers->findText(printer);
    QVERIFY2(index >= 0, qPrintable(printer));
    // The printer is chosen first because the file name field is checked for being enabled
    // afterwards, which depends on that choice.
    printers->setCurrentIndex(index);
    if (!file.isEmpty()) {
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(fileName && fileName->isEnabled());
        fileName->setText(file);
    }
    // Direct children only, so that a button box nested deeper in the dialog cannot be picked by
    // mistake.
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(buttons);
    buttons->button(print ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
}

QString printToFile()
{
    // Looked up in Qt's own translation context, so it matches the entry in the dialog whatever
    // language is loaded.
    return QCoreApplication::translate("QPrintDialog", "Print to File (PDF)");
}

// Each page of file: its square on the left of the first page, on the right of the second.
void checkSquares(const QString &file, const QString &folder)
{
    const QList<QPair<qreal, qreal>> halves = darkHalves(file, folder);
    // A failed conversion gives an empty list; the return here keeps at(0) and at(1) within range.
    QCOMPARE(halves.size(), 2);
    // On A4 the square covers 2500 of the half page's 31185 square mm, about 0.08 and well above
    // 0.04; on A5 it is about 0.16. The other half may hold almost nothing, which also catches a
    // page printed in the wrong place.
    QVERIFY2(
        halves.at(0).first > 0.04 && halves.at(0).second < 0.01,
        qPrintable(
            QStringLiteral("page 1: %1 / %2").arg(halves.at(0).first).arg(halves.at(0).second)));
    QVERIFY2(
        halves.at(1).first < 0.01 && halves.at(1).second > 0.04,
        qPrintable(
            QStringLiteral("page 2: %1 / %2").arg(halves.at(1).first).arg(halves.at(1).second)));
}

// Script calls window.print() from the page, Keys presses Ctrl+P in the window.
enum class Trigger { Script, Keys };
enum class Answer {
    Print,
    PrintFolderGone, // Print, then the output file's folder goes before the page is printed
    Cancel,
};
} // namespace

// These let the enums be used as QTest columns; they have to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Trigger)
Q_DECLARE_METATYPE(Answer)

// Printing from the shell's window through the system's print dialog, to a CUPS queue of
// the test's own (cups-pdf) and to a PDF file.
class TestShellPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before the CUPS script starts, so that it inherits them, and before a window opens.
        // Files kept under the home or config folder then land in the temporary one.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
        m_cups = std::make_unique<PdfPrinterServer>(230);
        // Only the test's own server, never the machine's printers; set before Qt first asks CUPS.
        qputenv("CUPS_SERVER", QFile::encodeName(m_cups->socket()));
        // Just a warning: the rows that print to a file still run.
        if (!m_cups->why().isEmpty())
            qWarning("printing to CUPS is left out: %s", qPrintable(m_cups->why()));
    }
    void init()
    {
        m_server = std::make_unique<HttpServer>();
        m_server->serve("/VX590/", claimPages());
        m_form = browsertest::openShell(*m_server);
        QVERIFY(m_form);
        m_form->browser()->setFocus();
        // Ctrl+P is sent to the window and reaches the page only through the focused view.
        QVERIFY(QTest::qWaitFor([&] { return m_form->browser()->focusProxy()->hasFocus(); }));
    }
    void cleanup()
    {
        // The answerer's callback refers to locals of the test function, which have ended by now,
        // so it goes before the window is torn down.
        m_answerer.reset();
        m_form.reset();
        m_server.reset();
    }
    // Ends the server once, after the last test; the tests share its queue and output folder.
    void cleanupTestCase() { m_cups.reset(); }

    void print_data()
    {
        QTest::addColumn<Trigger>("how");
        QTest::addColumn<bool>("toCups");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        // The printer's own page size, which the printed pages take; invalid: nothing printed.
        QTest::addColumn<QPageSize>("pageSize");

        const QString none;
        // A5 here and A4 for the file, so a page size that did not follow the chosen printer would
        // show up.
        QTest::newRow("window.print() to CUPS")
            << Trigger::Script << true << Answer::Print << none << QPageSize(QPageSize::A5);
        QTest::newRow("Ctrl+P to a PDF file")
            << Trigger::Keys << false << Answer::Print << none << QPageSize(QPageSize::A4);
        // Accepted in the dialog but expected to fail: the invalid page size stands for "nothing
        // printed", and the user must see one warning.
        QTest::newRow("file's folder gone") << Trigger::Keys << false << Answer::PrintFolderGone
                                            << shell::texts::printFailed() << QPageSize();
        // Goes through the file printer, so cancelling is tested even where CUPS is not running.
        QTest::newRow("cancelled")
            << Trigger::Script << false << Answer::Cancel << none << QPageSize();
    }
    void print()
    {
        QFETCH(Trigger, how);
        QFETCH(bool, toCups);
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        QFETCH(QPageSize, pageSize);

        if (toCups && !m_cups->why().isEmpty())
            QSKIP(qPrintable(m_cups->why()));
        QTemporaryDir out;
        QVERIFY(out.isValid());
        // A folder of its own inside the temporary one, so that it can be removed without taking
        // the rest along.
        const QString folder = out.filePath(QStringLiteral("printed"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("claim.pdf"));
        MessageBoxRecorder boxes;
        QSizeF dialogSize;
        m_answerer = std::make_unique<ModalAnswerer>([&](QWidget *dialog) {
            auto *printDialog = qobject_cast<QPrintDialog *>(dialog);
            QVERIFY(printDialog);
            answerPrintDialog(dialog, toCups ? kQueue : printToFile(), toCups ? QString() : file,
                              answer != Answer::Cancel);
            if (answer == Answer::Cancel)
                return;
            // Read after OK has been clicked, when the printer carries the dialog's choices.
            // fullRect is the whole sheet including margins, which is what pdfinfo's page size is
            // compared with.
            dialogSize = printDialog->printer()->pageLayout().fullRect(QPageLayout::Point).size();
            // Removed after the dialog has accepted the file name, so that the failure comes from
            // the printing and not from the dialog's own check.
            if (answer == Answer::PrintFolderGone)
                QVERIFY(QDir(folder).removeRecursively());
        });
        // Listens before printing is triggered, so the signal cannot be missed.
        QSignalSpy finished(m_form.get(), &shell::ShellWindow::printFinished);
        const bool cupsUp = m_cups->why().isEmpty();
        // The queue is shared by the tests, so later checks compare with this count and file list
        // instead of expecting an empty queue.
        const int jobsBefore = cupsUp ? m_cups->jobs(QStringLiteral("all")) : 0;
        const QStringList printedBefore =
            cupsUp ? QDir(m_cups->outFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files)
                   : QStringList();
        trigger(how);

        if (answer == Answer::Cancel) {
            QTRY_COMPARE_WITH_TIMEOUT(m_answerer->seen, QStringList{"QPrintDialog"}, 20000);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // Nothing was left on its way to the printer: the next print asks again at once.
            trigger(how);
            QTRY_COMPARE_WITH_TIMEOUT(m_answerer->seen,
                                      (QStringList{"QPrintDialog", "QPrintDialog"}), 20000);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // A cancelled dialog is not a failed print: it gives no printFinished signal at all.
            QCOMPARE(finished.count(), 0);
            QVERIFY(!QFile::exists(file));
            if (!cupsUp)
                return;
            // Neither a new job nor a new file may have reached the queue, although the dialog was
            // opened twice.
            QCOMPARE(m_cups->jobs(QStringLiteral("all")), jobsBefore);
            QCOMPARE(QDir(m_cups->outFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files),
                     printedBefore);
            return;
        }

        QVERIFY(finished.wait(120000));
        QCOMPARE(finished.count(), 1);
        const bool printed = pageSize.isValid();
        // A valid page size in the row means success is expected, so one column decides both this
        // and whether a PDF is examined.
        QCOMPARE(finished.constFirst().constFirst().toBool(), printed);
        QStringList messages;
        for (const MessageBoxRecorder::Seen &box : std::as_const(boxes.seen)) {
            // Any box that appears has to be a warning; the texts are then compared as a whole, so
            // an extra or missing box fails too.
            QCOMPARE(box.icon, QMessageBox::Warning);
            messages << box.text;
        }
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_answerer->seen, QStringList{"QPrintDialog"});
        if (!printed) {
            QVERIFY(!QFile::exists(file));
            return;
        }

        QString printedFile = file;
        if (toCups) {
            // printFinished does not wait for CUPS to work through the job, so the completed count
            // is polled: with 0 jobs before, it has to reach 1.
            QTRY_COMPARE_WITH_TIMEOUT(m_cups->jobs(QStringLiteral("completed")), jobsBefore + 1,
                                      60000);
            QStringList files =
                QDir(m_cups->outFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            // The queue names its own files, so the new one is found by taking away those that
            // were there before.
            for (const QString &before : printedBefore)
                files.removeAll(before);
            QCOMPARE(files.size(), 1);
            printedFile = QDir(m_cups->outFolder()).filePath(files.constFirst());
        }
        const QSizeF expected = pageSize.size(QPageSize::Point);
        // Two points of slack absorb rounding: Qt gives A5 as 420 x 595 points, while a PDF may
        // say 419.53 x 595.28.
        QVERIFY2(qAbs(dialogSize.width() - expected.width()) < 2 &&
                     qAbs(dialogSize.height() - expected.height()) < 2,
                 qPrintable(QStringLiteral("the dialog's page: %1 x %2 pt")
                                .arg(dialogSize.width())
                                .arg(dialogSize.height())));
        const PdfFacts facts = pdfFacts(printedFile);
        QCOMPARE(facts.pages, 2);
        QVERIFY2(qAbs(facts.size.width() - expected.width()) < 2 &&
                     qAbs(facts.size.height() - expected.height()) < 2,
                 qPrintable(QStringLiteral("printed page: %1 x %2 pt")
                                .arg(facts.size.width())
                                .arg(facts.size.height())));
        // The page images go to the outer temporary folder, which is deleted when the test
        // returns.
        checkSquares(printedFile, out.path());
    }
    void receipt_data()
    {
        QTest::addColumn<QByteArray>("onload");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("print");

        const QByteArray none;
        // close() follows print() directly, without waiting, so the window itself has to stay
        // until the dialog is answered and the printing done.
        const QByteArray printAndClose = "window.print(); window.close();";
        QTest::newRow("script while loading") << none << printAndClose << true;
        QTest::newRow("body onload") << printAndClose << none << true;
        // The timeout inside onload moves the calls past the load event. With the two rows above,
        // printing is asked for before, during and after the end of loading.
        QTest::newRow("after loading")
            << none
            << "onload = function () { setTimeout(function () {" + printAndClose + "}, 0); };"
            << true;
        QTest::newRow("declined") << none << printAndClose << false;
    }
    // A pop-up receipt that prints itself and closes: it closes once printed, or declined.
    void receipt()
    {
        QFETCH(QByteArray, onload);
        QFETCH(QByteArray, script);
        QFETCH(bool, print);

        QByteArray page = claimPages();
        // The script ends up inside a double-quoted attribute, so it must not contain double
        // quotes itself.
        if (!onload.isEmpty())
            page.replace("<body>", "<body onload=\"" + onload + "\">");
        if (!script.isEmpty())
            page.replace("</body>", "<script>" + script + "</script></body>");
        m_server->serve("/VX590/receipt.html", page);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        const QString file = out.filePath(QStringLiteral("receipt.pdf"));
        // What happened to the pop-up, in order; heard while the test runs.
        QStringList events;
        // Context object for the connections below: when it goes, they go. It is declared after
        // events and so destroyed first, and no handler can write to a list that is gone.
        QObject listening;
        m_answerer = std::make_unique<ModalAnswerer>([&](QWidget *dialog) {
            // The dialog has to belong to the pop-up that asked for it, not to the main window.
            auto *window = qobject_cast<shell::ShellWindow *>(dialog->parentWidget());
            QVERIFY(window && window->kind() == shell::ShellWindow::Kind::PopUp);
            // Connected while the dialog is still open, before it is answered, so the end of the
            // printing is heard.
            connect(window, &shell::ShellWindow::printFinished, &listening,
                    [&](bool success) { events << (success ? "printed" : "not printed"); });
            answerPrintDialog(dialog, printToFile(), file, print);
        });
        // The page goes to the printer only once it has loaded, long after the window opened.
        browsertest::evalJs(m_form->browser(),
                            QStringLiteral("window.open('/VX590/receipt.html'); true"));
        // The pop-up must be there as soon as the script has run, so that its destruction can be
        // watched from the start.
        QCOMPARE(m_form->popUps().size(), 1);
        connect(m_form->popUps().constFirst(), &QObject::destroyed, &listening,
                [&] { events << "closed"; });

        QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("closed")), 60000);
        QCOMPARE(m_answerer->seen, QStringList{"QPrintDialog"});
        // The order is the point: the window closes after printing has finished. When declined, no
        // printFinished is heard before it closes.
        QCOMPARE(events, print ? (QStringList{"printed", "closed"}) : QStringList{"closed"});
        QVERIFY(m_form->popUps().isEmpty());
        QCOMPARE(QFile::exists(file), print);
        if (!print)
            return;
        QCOMPARE(pdfFacts(file).pages, 2);
        checkSquares(file, out.path());
    }

private:
    // Both ways return without waiting for the print; callers wait for the answerer or for
    // printFinished.
    void trigger(Trigger how)
    {
        if (how == Trigger::Keys)
            QTest::keyClick(m_form->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        else // later, so that the script's own call does not hold the answer
            browsertest::evalJs(m_form->browser(), QStringLiteral("setTimeout(window.print, 0)"));
    }

    // Lives as long as the test object, so HOME points to an existing folder through the whole
    // run.
    QTemporaryDir m_home;
    std::unique_ptr<PdfPrinterServer> m_cups;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
    // Declared last and so destroyed first, before the form whose dialogs it answers.
    std::unique_ptr<ModalAnswerer> m_answerer;
};

BROWSER_TEST_MAIN(TestShellPrint)
#include "tst_shellprint.moc"
