// SPDX-License-Identifier: Apache-2.0
#include "BrowserTestKit.h"

#include "shell/DownloadManagerWidget.h"
#include "shell/DownloadWidget.h"
#include "shell/Main.h"

#include "HttpServer.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

using browsertest::evalJs;
using browsertest::ModalAnswerer;
using shell::DownloadWidget;
using shell::TMain_Form;
using testsupport::HttpServer;

namespace {
// Drives downloads from a local server through the shell's window and checks the dialogs, the rows
// of the download strip and the files on disk. A test installs a ModalAnswerer before it opens an
// address, because the save dialog is modal and would otherwise wait for a user; the strip's added
// signal then hands over the row to watch. The home folder is a temporary one set before the first
// window opens, and init() gives each test a new server and window and an empty start on disk.
// Most tests go through download(), while those with special dialogs bring their own answerer.
const QByteArray kReport = "claim 42: settled\n";

QByteArray pdfDocument()
{
    // The inner scope ends the painter first, then the writer, which completes the document as it
    // goes, then the buffer. Returned from inside the scope, the bytes would lack the end of the
    // PDF.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("claim 42"));
    }
    return bytes;
}

// The Content-Disposition header makes the browser download the body instead of showing it, and
// supplies the name the save dialog suggests. The name goes between quotes unescaped, so it must
// hold no quote itself.
HttpServer::Response attachment(const QByteArray &body, const QByteArray &name)
{
    HttpServer::Response response;
    response.contentType = "application/octet-stream";
    response.body = body;
    response.headers << qMakePair(QByteArray("Content-Disposition"),
                                  "attachment; filename=\"" + name + "\"");
    return response;
}

// Stands for the desktop's handler of file addresses.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot with this name: QDesktopServices finds it through the string "open" given
    // to setUrlHandler().
    void open(const QUrl &url) { opened.append(url); }
};

// As the student does, once the name is in the dialog's field.
void clickSave(QFileDialog *dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
}

// A missing or unreadable file gives an empty array, the same as an empty file, so callers compare
// with contents that are not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Downloads in the shell's window: the save dialog, the progress, the end, the PDF viewer.
class TestShellDownloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_pdf = pdfDocument();
        // QSignalSpy stores the arguments of added as QVariants; the pointer type must be known to
        // the meta-type system for value<DownloadWidget *>() to give it back.
        qRegisterMetaType<DownloadWidget *>();
        // The download folder is found from the home folder when the browser profile starts.
        QVERIFY(m_home.isValid());
        // Both variables must be set before init() opens the first window, or the tests would work
        // in the real home folder.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    }
    void init()
    {
        // Removes what the previous test saved, as the tests compare the folder's whole listing. A
        // test that needs a file there beforehand has to make the folder first.
        QDir(downloadFolder()).removeRecursively();
        m_server = std::make_unique<HttpServer>();
        m_server->serve("/VX590/", browsertest::startPage());
        m_server->serve("/VX590/report.txt", attachment(kReport, "claim-report.txt"));
        HttpServer::Response held = attachment(QByteArray(64 * 1024, 'x'), "held.bin");
        // A quarter of the 64 KiB body is sent, so the download stays unfinished and cancelled()
        // can find it at 16 KiB.
        held.sentBytes = 16 * 1024;
        m_server->serve("/VX590/held.bin", held);
        HttpServer::Response pdf;
        pdf.contentType = "application/pdf";
        pdf.body = m_pdf;
        m_server->serve("/VX590/claim.pdf", pdf);
        m_form = browsertest::openShell(*m_server);
        QVERIFY(m_form);
    }
    void cleanup()
    {
        // Goes first because its callback may refer to locals of the test that has just returned;
        // no dialog may reach it while the window closes.
        m_answerer.reset();
        m_form.reset();
        m_server.reset();
    }

    void savedWhereChosen()
    {
        DownloadWidget *item = download("/VX590/report.txt", QStringLiteral("mine.txt"));
        QVERIFY(item);
        // The dialog opened in the download folder with the server's name for the file.
        QCOMPARE(m_dialogFolder, downloadFolder());
        QCOMPARE(m_dialogSuggestion,
                 QDir(downloadFolder()).filePath(QStringLiteral("claim-report.txt")));
        QSignalSpy finished(item, &DownloadWidget::finished);
        // A small file may be done before the spy exists, and its signal would then be missed. The
        // outcome is looked at first, and the wait happens only while the row is still running.
        QVERIFY(item->outcome() != DownloadWidget::Outcome::Running || finished.wait(20000));
        QCOMPARE(item->outcome(), DownloadWidget::Outcome::Done);
        const QString target = QDir(downloadFolder()).filePath(QStringLiteral("mine.txt"));
        QCOMPARE(item->filePath(), target);
        QCOMPARE(readFile(target), kReport);
        // The exact listing also shows that no partial file and no second copy under the server's
        // name is left behind.
        QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files), QStringList{"mine.txt"});
        QVERIFY(item->status().startsWith(QStringLiteral("已完成")));
        QVERIFY(item->openFileButton()->isVisible());
        QVERIFY(item->openFolderButton()->isVisible());
        QVERIFY(!item->cancelButton()->isVisible());
        QVERIFY(m_form->downloads()->isVisible());

        // Opening goes through the desktop's handler of the file and of its folder.
        OpenedUrls handler;
        // The handler lives on the stack, so it is unset again right after the two clicks. The
        // list below expects them in this order: the file, then its folder.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &handler, "open");
        item->openFileButton()->click();
        item->openFolderButton()->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(handler.opened,
                 (QList<QUrl>{QUrl::fromLocalFile(target), QUrl::fromLocalFile(downloadFolder())}));
        // Opening the address of an attachment starts a download and leaves the page where it was.
        QCOMPARE(m_form->browser()->url().path(), QStringLiteral("/VX590/"));
    }
    void replaceIsAsked_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("replaced") << true << kReport;
        QTest::newRow("kept") << false << QByteArray("older report\n");
    }
    // Qt's save dialog asks before it replaces a file; kept, the dialog stays and is cancelled.
    void replaceIsAsked()
    {
        QFETCH(bool, replace);
        QFETCH(QByteArray, after);

        // init() has removed the folder, and QFile does not create missing folders.
        QVERIFY(QDir().mkpath(downloadFolder()));
        const QString target = QDir(downloadFolder()).filePath(QStringLiteral("claim-report.txt"));
        {
            QFile older(target);
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older report\n");
        }
        QStringList asked;
        // Connected before the address is opened, so that the signal cannot come too early to be
        // seen.
        QSignalSpy added(m_form->downloads(), &shell::DownloadManagerWidget::added);
        // Filled before clickSave(), since the question comes up during that click and its branch
        // below needs the dialog behind it.
        QPointer<QFileDialog> saveDialog;
        m_answerer = std::make_unique<ModalAnswerer>([&](QWidget *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                saveDialog = files;
                clickSave(files); // the suggested name, which exists
            } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                asked << box->text();
                // The question box runs its own event loop inside the save dialog's. The rejection
                // is therefore queued, so that the box can close and return to the save dialog
                // before that one is given up.
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                // Kept: the save dialog is still up and the student gives up.
                if (!replace)
                    QTimer::singleShot(0, saveDialog, &QFileDialog::reject);
            }
        });
        m_form->browser()->setUrl(m_server->url(QStringLiteral("/VX590/report.txt")));
        if (replace) {
            QVERIFY(added.wait(20000));
            auto *item = added.constFirst().constFirst().value<DownloadWidget *>();
            QTRY_COMPARE_WITH_TIMEOUT(int(item->outcome()), int(DownloadWidget::Outcome::Done),
                                      20000);
        } else {
            // Two dialogs are seen, the save dialog and the question. Waiting until no modal
            // widget is left makes sure the rejection has run before the strip is found empty.
            QTRY_COMPARE(m_answerer->seen.size(), 2);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(m_form->downloads()->count(), 0);
        }
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.constFirst().contains(QStringLiteral("claim-report.txt")));
        // For the kept row this is the old text, for the replaced one the server's; the listing
        // below shows that neither answer made a file under another name.
        QCOMPARE(readFile(target), after);
        QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files), QStringList{"claim-report.txt"});
    }
    // A cancelled download leaves no file, under the chosen name or the browser's own.
    void cancelled()
    {
        DownloadWidget *item = download("/VX590/held.bin", QStringLiteral("part.bin"));
        QVERIFY(item);
        QSignalSpy finished(item, &DownloadWidget::finished);
        // Under way: bytes arrived, written beside the file, not under its name.
        QTRY_VERIFY_WITH_TIMEOUT(item->status().startsWith(QStringLiteral("正在下载：16")), 20000);
        // The row already reports the chosen path, though nothing exists there yet; the one file
        // in the folder is the partial one.
        QVERIFY(!QFile::exists(item->filePath()));
        QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files).size(), 1);
        QVERIFY(item->cancelButton()->isVisible());
        item->cancelButton()->click();
        QVERIFY(item->outcome() != DownloadWidget::Outcome::Running || finished.wait(20000));
        QCOMPARE(item->outcome(), DownloadWidget::Outcome::Cancelled);
        QCOMPARE(item->status(), QStringLiteral("已取消"));
        // Tried repeatedly, because the partial file may vanish only after the row has reported
        // its end.
        QTRY_COMPARE(QDir(downloadFolder()).entryList(QDir::Files), QStringList());
        QVERIFY(!item->openFileButton()->isVisible());
    }
    void saveDialogCancelled()
    {
        m_answerer = std::make_unique<ModalAnswerer>([](QWidget *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog))
                files->reject();
        });
        m_form->browser()->setUrl(m_server->url(QStringLiteral("/VX590/report.txt")));
        // The answerer lists the class of each dialog it met: exactly one save dialog, and no
        // message box after it.
        QTRY_COMPARE_WITH_TIMEOUT(m_answerer->seen, QStringList{"QFileDialog"}, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(m_form->downloads()->count(), 0);
        QVERIFY(!m_form->downloads()->isVisible());
        QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files), QStringList());
    }
    void inlinePdf_data()
    {
        QTest::addColumn<bool>("viewer");
        QTest::newRow("PDF viewer") << true;
        QTest::newRow("viewer off: a download") << false;
    }
    void inlinePdf()
    {
        QFETCH(bool, viewer);

        // Set on this window's view before the address is opened, as it decides whether the same
        // response is shown or downloaded.
        m_form->browser()->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, viewer);
        if (viewer) {
            // No dialog is expected here. Should one come up, closing it keeps the test from
            // hanging, and the empty list checked below then fails.
            m_answerer = std::make_unique<ModalAnswerer>([](QWidget *dialog) { dialog->close(); });
            QSignalSpy loaded(m_form->browser(), &QWebEngineView::loadFinished);
            m_form->browser()->setUrl(m_server->url(QStringLiteral("/VX590/claim.pdf")));
            QVERIFY(loaded.wait(20000));
            QCOMPARE(loaded.constLast().constFirst().toBool(), true);
            QTRY_COMPARE(evalJs(m_form->browser(), "document.contentType").toString(),
                         QStringLiteral("application/pdf"));
            QCOMPARE(m_answerer->seen, QStringList());
            QCOMPARE(m_form->downloads()->count(), 0);
        } else {
            DownloadWidget *item = download("/VX590/claim.pdf", QStringLiteral("claim.pdf"));
            QVERIFY(item);
            QCOMPARE(m_dialogSuggestion,
                     QDir(downloadFolder()).filePath(QStringLiteral("claim.pdf")));
            QTRY_COMPARE_WITH_TIMEOUT(int(item->outcome()), int(DownloadWidget::Outcome::Done),
                                      20000);
            QCOMPARE(readFile(item->filePath()), m_pdf);
        }
    }

    // Forty downloads in a lesson: the strip never takes more than its share of the window, the
    // page keeps its height, and ended rows close until the strip is gone.
    void manyDownloads()
    {
        // Both heights are taken before the first download, while the strip is still hidden, as
        // the measure for everything after it.
        const int fullHeight = m_form->browser()->height();
        const int windowHeight = m_form->height();
        QList<QPointer<DownloadWidget>> items;
        int heightWithStrip = -1;
        for (int i = 0; i < 40; ++i) {
            DownloadWidget *item =
                download("/VX590/report.txt", QStringLiteral("report-%1.txt").arg(i));
            QVERIFY(item);
            QTRY_COMPARE_WITH_TIMEOUT(int(item->outcome()), int(DownloadWidget::Outcome::Done),
                                      20000);
            // Guarded pointers, so that the closing loop can tell whether a row was deleted while
            // later ones were added.
            items.append(item);
            QTRY_VERIFY(m_form->downloads()->height() <=
                        windowHeight / shell::DownloadManagerWidget::kMaxShare);
            // Index 11 is the twelfth download. The page's height is noted here and must be the
            // same after the fortieth: the 28 rows in between may not take more from the page.
            if (i == 11)
                heightWithStrip = m_form->browser()->height();
        }
        QCOMPARE(m_form->downloads()->count(), 40);
        QCOMPARE(m_form->height(), windowHeight);
        QTRY_COMPARE(m_form->browser()->height(), heightWithStrip);
        // The division is of integers: if the window were 700 high and kMaxShare 3, the strip
        // could take 233 at most, and the page would have to keep all but 233 of its full height.
        QVERIFY(heightWithStrip >=
                fullHeight - windowHeight / shell::DownloadManagerWidget::kMaxShare);

        for (const QPointer<DownloadWidget> &item : std::as_const(items)) {
            // Asks whether the button is shown within its row, whatever the state of the widgets
            // around the row.
            QVERIFY(item && item->closeButton()->isVisibleTo(item));
            item->closeButton()->click();
        }
        // Compared without waiting, so a row has to leave the count during the click itself; only
        // the layout below gets time to settle.
        QCOMPARE(m_form->downloads()->count(), 0);
        QVERIFY(!m_form->downloads()->isVisible());
        QTRY_COMPARE(m_form->browser()->height(), fullHeight);
    }
    // A folder the download could not be written to is refused while the dialog is up, with
    // the reason; the student then picks one that works.
    void unwritableFolderRefused()
    {
        // Not even root makes files in /sys.
        const QString refused = QStringLiteral("/sys/claim-report.txt");
        QStringList said;
        QSignalSpy added(m_form->downloads(), &shell::DownloadManagerWidget::added);
        m_answerer = std::make_unique<ModalAnswerer>([&](QWidget *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                // Typed into the name field, as the student would; the dialog stays up.
                auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                // A check that fails inside this callback leaves only the callback, not the test,
                // which then goes on to wait for the row.
                QVERIFY(name);
                name->setText(refused);
                // The refusal is a modal box answered by the other branch before this call
                // returns, which is why its text can be counted on the next line.
                clickSave(files);
                QCOMPARE(said.size(), 1);
                QVERIFY(files->isVisible());
                // A full path again, replacing the refused one, so the file goes to the download
                // folder whatever folder the dialog shows.
                name->setText(QDir(downloadFolder()).filePath(QStringLiteral("ok.txt")));
                clickSave(files);
            } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                said << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_form->browser()->setUrl(m_server->url(QStringLiteral("/VX590/report.txt")));
        QVERIFY(added.wait(20000));
        QCOMPARE(said.size(), 1);
        // The message names the folder, /sys, and not the file typed; the reason after the colon
        // is left open, as its wording may differ between systems.
        QVERIFY2(said.constFirst().startsWith(QStringLiteral("无法保存到文件夹 /sys：")),
                 qPrintable(said.constFirst()));
        auto *item = added.constFirst().constFirst().value<DownloadWidget *>();
        QCOMPARE(item->filePath(), QDir(downloadFolder()).filePath(QStringLiteral("ok.txt")));
        QTRY_COMPARE_WITH_TIMEOUT(int(item->outcome()), int(DownloadWidget::Outcome::Done), 20000);
        QCOMPARE(readFile(item->filePath()), kReport);
    }

private:
    // Starts the download at path and answers the save dialog with the file name.
    DownloadWidget *download(const QByteArray &path, const QString &fileName)
    {
        // The file name is captured by value because the answerer stays in place after this
        // function has returned, until the next one replaces it or cleanup() drops it.
        m_answerer = std::make_unique<ModalAnswerer>([this, fileName](QWidget *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                // Folder and suggestion are read before selectFile() overwrites the selection.
                // With nothing selected, value(0) gives an empty string instead of failing.
                m_dialogFolder = files->directory().absolutePath();
                m_dialogSuggestion = files->selectedFiles().value(0);
                files->selectFile(fileName);
                clickSave(files);
            }
        });
        QSignalSpy added(m_form->downloads(), &shell::DownloadManagerWidget::added);
        m_form->browser()->setUrl(m_server->url(QString::fromLatin1(path)));
        // No row within 20 seconds gives a null pointer, so callers check the result before using
        // it. A row that is returned may still be running or already ended.
        if (!added.wait(20000))
            return nullptr;
        return added.constFirst().constFirst().value<DownloadWidget *>();
    }
    // Must match the folder the browser derives from HOME as set in initTestCase();
    // savedWhereChosen() checks that the dialog opens there.
    QString downloadFolder() const { return m_home.filePath(QStringLiteral("Downloads")); }

    QTemporaryDir m_home;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<TMain_Form> m_form;
    std::unique_ptr<ModalAnswerer> m_answerer;
    QString m_dialogFolder;
    QString m_dialogSuggestion;
    // Made once and kept, because the saved file is compared byte by byte with what the server
    // sent, and a document written anew could differ in its creation date.
    QByteArray m_pdf;
};

BROWSER_TEST_MAIN(TestShellDownloads)
#include "tst_shelldownloads.moc"
