// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineDownloadRequest;

namespace shell {

// One download on its way to the file the student chose. The browser writes it under a name
// of its own beside that file and gives it the file's name only when complete; a cancelled or
// failed download leaves nothing behind.
class DownloadWidget : public QWidget
{
    Q_OBJECT
public:
    enum class Outcome { Running, Done, Cancelled, Failed };
    Q_ENUM(Outcome)

    DownloadWidget(QWebEngineDownloadRequest *download, const QString &filePath,
                   QWidget *parent = nullptr);

    QString filePath() const { return m_filePath; }
    Outcome outcome() const { return m_outcome; }
    QString status() const;

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *openFileButton() const { return m_openFile; }
    QPushButton *openFolderButton() const { return m_openFolder; }
    // Shown once the download has ended.
    QPushButton *closeButton() const { return m_close; }

signals:
    void finished(shell::DownloadWidget::Outcome outcome);
    void closeRequested(shell::DownloadWidget *item);

private:
    void updateProgress();
    void onStateChanged();
    void finish(Outcome outcome, const QString &status);

    QPointer<QWebEngineDownloadRequest> m_download;
    const QString m_filePath;
    Outcome m_outcome = Outcome::Running;
    QLabel *const m_name;
    QLabel *const m_status;
    QProgressBar *const m_progress;
    QPushButton *const m_cancel;
    QPushButton *const m_openFile;
    QPushButton *const m_openFolder;
    QPushButton *const m_close;
};

} // namespace shell
