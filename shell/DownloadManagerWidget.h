// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QFrame>

class QScrollArea;
class QVBoxLayout;
class QWebEngineDownloadRequest;

namespace shell {

class DownloadWidget;

// The downloads of one window, in a strip under its page: each asks where to save it first,
// then shows its progress; an ended one can be closed. Hidden while it has no row, and never
// higher than kMaxShare of the window: more rows scroll.
class DownloadManagerWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxShare = 4; // at most a quarter of the window

    explicit DownloadManagerWidget(QWidget *parent = nullptr);

    // Asks where to save the download, with the system's save dialog in the user's download
    // folder; cancels it when the student does not choose a file. The dialog refuses a folder
    // that cannot be written, and says why.
    void add(QWebEngineDownloadRequest *download);

    int count() const;
    DownloadWidget *item(int index) const;

    void remove(DownloadWidget *item);

signals:
    void added(shell::DownloadWidget *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHeight();

    QScrollArea *const m_scroll;
    QWidget *const m_rows;
    QVBoxLayout *const m_items;
};

} // namespace shell
