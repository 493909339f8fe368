// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QList>
#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>

#include <memory>

class QPrinter;
class QProgressBar;
class QShortcut;
class QWebEngineFullScreenRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace shell {

class BrowserMessageFilter;
class BusyPointer;
class DownloadManagerWidget;
class FindBar;
class PageRecovery;

// A browser window of the shell: the main window, and every window a page opens. Each has
// the same keys, its own message filter, a find bar, its downloads, printing and full screen.
class ShellWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Kind {
        Main,  // window.close() from its page is ignored, as browsers do
        PopUp, // opened by a page: the caption is the page's title, window.close() closes it
    };

    // profile null: Qt's default profile. A pop-up's owner is the main window; it closes the
    // pop-ups when it goes.
    ShellWindow(QWebEngineProfile *profile, Kind kind, ShellWindow *owner = nullptr);
    ~ShellWindow() override;

    Kind kind() const { return m_kind; }
    QWebEngineView *browser() const { return WebBrowser1; }
    // Application-wide, installed on the application while the window exists.
    BrowserMessageFilter *messageFilter() const { return ApplicationEvents1; }
    FindBar *findBar() const { return m_findBar; }
    DownloadManagerWidget *downloads() const { return m_downloads; }
    // The bar at the window's top edge while the main frame loads.
    QProgressBar *loadProgress() const { return m_progress; }
    PageRecovery *recovery() const { return m_recovery; }
    // The windows its pages opened, and theirs, that are still open.
    QList<ShellWindow *> popUps() const;

    // The system's print dialog, then the page on the printer chosen.
    void printPage();

signals:
    void printFinished(bool success);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(const QKeyEvent &event);
    // Back (-1) or forward (1), asking first when the entry there answered a form post.
    void stepHistory(int offset);
    void setLoading(bool loading);
    QWebEnginePage *openWindow(QWebEnginePage::WebWindowType type);
    // Where a pop-up goes when its page gives its place or size: whole on the screen of the
    // window that opened it, its frame included.
    void placePopUp(const QRect &requested);
    void zoomBy(int steps);
    void updateEscape();
    void toggleFullScreen();
    void onFullScreenRequested(QWebEngineFullScreenRequest request);
    void onPrintFinished(bool success);

    const Kind m_kind;
    ShellWindow *const m_owner;
    // The window whose page opened this one.
    QPointer<ShellWindow> m_opener;
    QWebEngineView *const WebBrowser1;
    BrowserMessageFilter *const ApplicationEvents1;
    FindBar *const m_findBar;
    DownloadManagerWidget *const m_downloads;
    QShortcut *const m_escape;
    QProgressBar *const m_progress;
    PageRecovery *m_recovery = nullptr;
    BusyPointer *m_busyPointer = nullptr;
    QList<QPointer<ShellWindow>> m_popUps;
    // From the print dialog until the page has been printed.
    std::unique_ptr<QPrinter> m_printer;
    bool m_closeAfterPrint = false;
    bool m_loading = false;
    bool m_pageFullScreen = false;
    bool m_fullScreenBeforePage = false;
    // What full screen, the page's or the student's, comes back to.
    Qt::WindowStates m_stateBeforeFullScreen;
};

} // namespace shell
