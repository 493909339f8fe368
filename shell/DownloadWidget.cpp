// SPDX-License-Identifier: Apache-2.0
#include "DownloadWidget.h"

#include "Texts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QWebEngineDownloadRequest>

namespace shell {

namespace {
QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}
} // namespace

// The order at the end matters: directory and file name are set before accept(), after which Qt no
// longer lets them change, and the signals are connected before it so that no change of state is
// missed.
DownloadWidget::DownloadWidget(QWebEngineDownloadRequest *download, const QString &filePath,
                               QWidget *parent)
    : QWidget(parent), m_download(download), m_filePath(filePath), m_name(new QLabel(this)),
      m_status(new QLabel(this)), m_progress(new QProgressBar(this)),
      m_cancel(new QPushButton(texts::downloadCancel(), this)),
      m_openFile(new QPushButton(texts::downloadOpenFile(), this)),
      m_openFolder(new QPushButton(texts::downloadOpenFolder(), this)),
      m_close(new QPushButton(texts::close(), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_name->setText(QFileInfo(filePath).fileName());
    layout->addWidget(m_name);
    layout->addWidget(m_progress, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_cancel);
    layout->addWidget(m_openFile);
    layout->addWidget(m_openFolder);
    layout->addWidget(m_close);
    m_openFile->hide();
    m_openFolder->hide();
    m_close->hide();
    // The row does not remove itself; it asks its owner, which takes it out of the layout and
    // deletes it.
    connect(m_close, &QPushButton::clicked, this, [this] { emit closeRequested(this); });
    // m_download turns null when the request is destroyed, hence the check. The click changes
    // nothing in the row; that follows from stateChanged, in onStateChanged().
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_download)
            m_download->cancel();
    });
    connect(m_openFile, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_filePath)); });
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_filePath).absolutePath()));
    });

    // The browser writes beside the file and gives it the name when complete, replacing a
    // file the student agreed to replace in the save dialog.
    const QFileInfo target(filePath);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            &DownloadWidget::updateProgress);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this,
            &DownloadWidget::updateProgress);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            &DownloadWidget::onStateChanged);
    download->accept();
    // Fills in the bar and the text before the first signal arrives.
    updateProgress();
}

QString DownloadWidget::status() const
{
    return m_status->text();
}

void DownloadWidget::updateProgress()
{
    // Once the download has ended, a late byte count must not overwrite the final status.
    if (!m_download || m_outcome != Outcome::Running)
        return;
    const qint64 total = m_download->totalBytes();
    const qint64 received = m_download->receivedBytes();
    // Multiplied before dividing, in 64 bits: 512 of 2048 bytes gives 51200 / 2048 = 25, where
    // dividing first would give 0. A total of zero or less counts as unknown, which also keeps the
    // division from failing.
    if (total > 0) {
        m_progress->setRange(0, 100);
        m_progress->setValue(int(received * 100 / total));
    } else {
        m_progress->setRange(0, 0); // the server did not give the size
    }
    m_status->setText(
        texts::downloadProgress(sizeText(received), total > 0 ? sizeText(total) : QString()));
}

// Turns the first final state into the outcome. Later state changes are ignored, since m_outcome
// is no longer Running.
void DownloadWidget::onStateChanged()
{
    if (!m_download || m_outcome != Outcome::Running)
        return;
    switch (m_download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        // A download of unknown size left the range at 0 to 0, the busy display; a full bar needs
        // a real range again.
        m_progress->setRange(0, 100);
        m_progress->setValue(100);
        // The size comes from the file on disk, not from the byte counter.
        finish(Outcome::Done, texts::downloadDone(sizeText(QFileInfo(m_filePath).size())));
        m_openFile->show();
        m_openFolder->show();
        return;
    case QWebEngineDownloadRequest::DownloadCancelled:
        finish(Outcome::Cancelled, texts::downloadCancelled());
        return;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        // Must come before the cancel() below: with the outcome already Failed, a change to
        // cancelled is ignored by the check at the top. The other way round the row could report
        // Cancelled and lose the reason.
        finish(Outcome::Failed, texts::downloadFailed(m_download->interruptReasonString()));
        // The browser keeps what it received for a resumption the shell does not offer;
        // cancelling drops it.
        m_download->cancel();
        return;
    default:
        return;
    }
}

// The common end of all three outcomes. The outcome and the status are set before finished is
// emitted, so a listener can read both; after Done, the open buttons are shown only when this has
// returned. The bar stays, full, for Done alone.
void DownloadWidget::finish(Outcome outcome, const QString &status)
{
    m_outcome = outcome;
    m_status->setText(status);
    m_cancel->hide();
    m_close->show();
    if (outcome != Outcome::Done)
        m_progress->hide();
    emit finished(outcome);
}

} // namespace shell
