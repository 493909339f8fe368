// SPDX-License-Identifier: Apache-2.0
#include "DownloadManagerWidget.h"

#include "DownloadWidget.h"
#include "Texts.h"

#include "gui/MessageBox.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>

#include <algorithm>

namespace shell {

namespace {
// Whether a file can be made in folder, as the browser will make one; reason says why not.
bool canWriteIn(const QString &folder, QString *reason)
{
    // The X's are replaced by a unique name, so the probe hits no existing file, and
    // QTemporaryFile removes it again on destruction.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vx590-XXXXXX")));
    if (probe.open())
        return true;
    *reason = probe.errorString();
    return false;
}

// Refuses a folder that cannot be written while the dialog is still up, so that the student
// chooses another before the download starts.
class SaveDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    // Returning without calling the base class keeps the dialog open. An empty choice or a
    // directory is not probed but left to QFileDialog, since neither names a file to be written.
    void accept() override
    {
        const QString chosen = selectedFiles().value(0);
        const QFileInfo file(chosen);
        QString reason;
        if (!chosen.isEmpty() && !file.isDir() && !canWriteIn(file.absolutePath(), &reason)) {
            gui::showMessage(texts::downloadFolderNotWritable(
                                 QDir::toNativeSeparators(file.absolutePath()), reason),
                             QMessageBox::Warning, this);
            return;
        }
        QFileDialog::accept();
    }
};
} // namespace

// m_items is built on m_rows, so m_rows has to stay declared before it in the class. m_rows starts
// without a parent; setWidget() below hands it to the scroll area, which then owns it.
DownloadManagerWidget::DownloadManagerWidget(QWidget *parent)
    : QFrame(parent), m_scroll(new QScrollArea(this)), m_rows(new QWidget),
      m_items(new QVBoxLayout(m_rows))
{
    setFrameShape(QFrame::StyledPanel);
    m_items->setContentsMargins(4, 2, 4, 2);
    m_items->setSpacing(2);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_rows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // The height limit depends on the parent's height, so the strip watches the parent's resize
    // events; eventFilter() recalculates and lets the event go on.
    if (parent)
        parent->installEventFilter(this);
    hide();
}

bool DownloadManagerWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        updateHeight();
    return QFrame::eventFilter(watched, event);
}

void DownloadManagerWidget::updateHeight()
{
    // Drops the layout's cached size, so that a row just added or removed counts in the hint
    // below.
    m_items->invalidate();
    const int wanted = m_rows->sizeHint().height() + 2 * frameWidth();
    // With a parent 800 pixels high the limit is 200: rows wanting 60 get 60, rows wanting 260 get
    // 200 and scroll. Without a parent there is no limit.
    const int most = parentWidget() ? parentWidget()->height() / kMaxShare : wanted;
    setFixedHeight(std::max(std::min(wanted, most), 0));
}

void DownloadManagerWidget::add(QWebEngineDownloadRequest *download)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The download folder may not exist yet, and the dialog is to start in it.
    QDir().mkpath(folder);
    // Qt's dialog asks before replacing a file that exists.
    SaveDialog dialog(window(), texts::saveDownloadTitle(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(download->suggestedFileName());
    // The request is still undecided here, so it must be cancelled explicitly; no row is made and
    // added is not emitted.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        download->cancel();
        return;
    }
    // The row's constructor accepts the download, so the transfer is already under way when the
    // row enters the layout.
    auto *item = new DownloadWidget(download, dialog.selectedFiles().constFirst(), m_rows);
    connect(item, &DownloadWidget::closeRequested, this, &DownloadManagerWidget::remove);
    m_items->addWidget(item);
    updateHeight();
    show();
    // The newest row in sight.
    m_scroll->ensureWidgetVisible(item);
    emit added(item);
}

// Usually reached from the row's own close button, that is, while the row is still emitting a
// signal. It is therefore hidden at once but deleted only when control is back in the event loop.
void DownloadManagerWidget::remove(DownloadWidget *item)
{
    m_items->removeWidget(item);
    item->hide();
    item->deleteLater();
    updateHeight();
    if (count() == 0)
        hide();
}

int DownloadManagerWidget::count() const
{
    return m_items->count();
}

// An index out of range gives null, because itemAt() returns null for it.
DownloadWidget *DownloadManagerWidget::item(int index) const
{
    QLayoutItem *entry = m_items->itemAt(index);
    return entry ? qobject_cast<DownloadWidget *>(entry->widget()) : nullptr;
}

} // namespace shell
