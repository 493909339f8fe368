#pragma once

#include <QFrame>

class QVBoxLayout;
class QWebEngineDownloadRequest;

namespace shell {

class DownloadWidget;

// The downloads of one window, in a strip under its page: each asks where to save it first,
// then shows its progress. Hidden until the first download.
class DownloadManagerWidget : public QFrame
{
    Q_OBJECT
public:
    explicit DownloadManagerWidget(QWidget *parent = nullptr);

    // Asks where to save the download, with the system's save dialog in the user's download
    // folder; cancels it when the student does not choose a file.
    void add(QWebEngineDownloadRequest *download);

    int count() const;
    DownloadWidget *item(int index) const;

signals:
    void added(shell::DownloadWidget *item);

private:
    QVBoxLayout *const m_items;
};

} // namespace shell
