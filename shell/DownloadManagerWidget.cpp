#include "DownloadManagerWidget.h"

#include "DownloadWidget.h"
#include "Texts.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>

namespace shell {

DownloadManagerWidget::DownloadManagerWidget(QWidget *parent)
    : QFrame(parent), m_items(new QVBoxLayout(this))
{
    setFrameShape(QFrame::StyledPanel);
    m_items->setContentsMargins(4, 2, 4, 2);
    m_items->setSpacing(2);
    hide();
}

void DownloadManagerWidget::add(QWebEngineDownloadRequest *download)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(folder);
    // Qt's dialog asks before replacing a file that exists.
    QFileDialog dialog(window(), texts::saveDownloadTitle(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(download->suggestedFileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        download->cancel();
        return;
    }
    auto *item = new DownloadWidget(download, dialog.selectedFiles().constFirst(), this);
    m_items->addWidget(item);
    show();
    emit added(item);
}

int DownloadManagerWidget::count() const
{
    return m_items->count();
}

DownloadWidget *DownloadManagerWidget::item(int index) const
{
    QLayoutItem *entry = m_items->itemAt(index);
    return entry ? qobject_cast<DownloadWidget *>(entry->widget()) : nullptr;
}

} // namespace shell
