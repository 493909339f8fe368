// SPDX-License-Identifier: Apache-2.0
#include "ShellWindow.h"

#include "BrowserMessageFilter.h"
#include "DownloadManagerWidget.h"
#include "FindBar.h"
#include "NoticePage.h"
#include "PageRecovery.h"
#include "ShellPage.h"
#include "Texts.h"

#include "gui/MessageBox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <array>

namespace shell {

namespace {
// Chromium's own zoom steps, so the student meets the levels other browsers have.
constexpr std::array<qreal, 15> kZoomLevels{0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0,
                                            1.1,  1.25, 1.5, 1.75, 2.0,  2.5, 3.0};
// A screen reader meets each window of the shell as a frame named by its caption, as it meets
// a browser's windows; a plain widget would be a mere filler.
QAccessibleInterface *windowAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String("shell::ShellWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}
} // namespace

// The busy pointer over the page while its main frame loads. The widget that draws the page
// takes its pointer from the page's scene, not from its own setting, so the pointer is the
// application's while over the page.
class BusyPointer : public QObject
{
public:
    explicit BusyPointer(QWidget *page) : QObject(page), m_page(page)
    {
        page->installEventFilter(this);
    }
    ~BusyPointer() override { setShown(false); }

    void setBusy(bool busy)
    {
        m_busy = busy;
        setShown(m_busy && m_page->underMouse());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
            setShown(m_busy && event->type() == QEvent::Enter);
        return QObject::eventFilter(watched, event);
    }

private:
    void setShown(bool shown)
    {
        if (shown == m_shown)
            return;
        m_shown = shown;
        if (shown)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
    }

    QWidget *const m_page;
    bool m_busy = false;
    bool m_shown = false;
};

ShellWindow::ShellWindow(QWebEngineProfile *profile, Kind kind, ShellWindow *owner)
    : QWidget(nullptr), m_kind(kind), m_owner(owner), WebBrowser1(new QWebEngineView(this)),
      ApplicationEvents1(new BrowserMessageFilter(WebBrowser1, this)),
      m_findBar(new FindBar(WebBrowser1, this)), m_downloads(new DownloadManagerWidget(this)),
      m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), this)),
      m_progress(new QProgressBar(this))
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    if (!profile)
        profile = QWebEngineProfile::defaultProfile();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Thin and hidden when idle, so that it takes no room from the page.
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_progress);
    auto *pages = new QStackedLayout;
    auto *notice = new NoticePage(this);
    pages->addWidget(WebBrowser1);
    pages->addWidget(notice);
    layout->addLayout(pages, 1);
    layout->addWidget(m_findBar);
    layout->addWidget(m_downloads);
    auto *page = new ShellPage(profile, WebBrowser1);
    page->setWindowOpener([this](QWebEnginePage::WebWindowType type) { return openWindow(type); });
    WebBrowser1->setPage(page);
    m_recovery = new PageRecovery(WebBrowser1, notice, pages, this);
    m_busyPointer = new BusyPointer(WebBrowser1);
    resize(1024, 768);

    connect(WebBrowser1, &QWebEngineView::loadStarted, this, [this] { setLoading(true); });
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this] { setLoading(false); });
    connect(WebBrowser1, &QWebEngineView::loadProgress, m_progress, &QProgressBar::setValue);
    connect(WebBrowser1, &QWebEngineView::printRequested, this, &ShellWindow::printPage);
    connect(WebBrowser1, &QWebEngineView::printFinished, this, &ShellWindow::onPrintFinished);
    connect(page, &QWebEnginePage::fullScreenRequested, this, &ShellWindow::onFullScreenRequested);
    // As in browsers, Esc leaves a page's full screen and stops a loading page before the
    // page sees it: a page cannot keep the student there, and a page on its way has no one
    // to hand the key back.
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, [this] {
        if (m_pageFullScreen)
            WebBrowser1->triggerPageAction(QWebEnginePage::ExitFullScreen);
        else
            WebBrowser1->stop();
    });
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this] {
        if (m_kind != Kind::PopUp)
            return;
        // A receipt page prints itself and closes: the window stays until the page has gone
        // to the printer, or the student declined to print it.
        if (m_printer)
            m_closeAfterPrint = true;
        else
            close();
    });
    if (m_kind == Kind::PopUp) {
        connect(page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
        // The page's own place and size, as window.open's features give them.
        connect(page, &QWebEnginePage::geometryChangeRequested, this, &ShellWindow::placePopUp);
    }
    // The profile hands every download to every window; the page that asked takes it, and
    // the main window the ones no page asked for.
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *download) {
                QWebEnginePage *from = download->page();
                if (from == WebBrowser1->page() || (!from && m_kind == Kind::Main))
                    m_downloads->add(download);
            });
    qApp->installEventFilter(ApplicationEvents1);
}

ShellWindow::~ShellWindow()
{
    qApp->removeEventFilter(ApplicationEvents1);
    for (const QPointer<ShellWindow> &popUp : std::as_const(m_popUps))
        delete popUp.data();
}

QList<ShellWindow *> ShellWindow::popUps() const
{
    QList<ShellWindow *> open;
    for (const QPointer<ShellWindow> &popUp : m_popUps) {
        if (popUp)
            open.append(popUp.data());
    }
    return open;
}

QWebEnginePage *ShellWindow::openWindow(QWebEnginePage::WebWindowType type)
{
    Q_UNUSED(type); // tabs, windows and pop-ups alike: the shell has no tabs
    ShellWindow *owner = m_owner ? m_owner : this;
    auto *window = new ShellWindow(WebBrowser1->page()->profile(), Kind::PopUp, owner);
    window->m_opener = this;
    window->setAttribute(Qt::WA_DeleteOnClose);
    owner->m_popUps.removeAll(nullptr);
    owner->m_popUps.append(window);
    window->show();
    return window->browser()->page();
}

void ShellWindow::placePopUp(const QRect &requested)
{
    QWidget *opener = m_opener ? static_cast<QWidget *>(m_opener.data()) : this;
    QScreen *screen = opener->screen();
    if (!screen)
        return setGeometry(requested);
    const QRect available = screen->availableGeometry();
    // The window manager frames the pop-up as it framed its opener; until it has, the
    // opener's frame says how much room the title bar takes.
    const QWidget *framed = frameGeometry() != geometry() ? this : opener;
    const QRect outer = framed->frameGeometry();
    const QRect inner = framed->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    QRect client(requested.topLeft(), requested.size().isEmpty() ? size() : requested.size());
    QRect whole = client.marginsAdded(frame);
    // Chromium gives no position as the origin: the pop-up is centred instead of landing in
    // the corner with its title bar above the screen.
    if (requested.topLeft().isNull())
        whole.moveCenter(available.center());
    whole.setSize(whole.size().boundedTo(available.size()));
    whole.moveLeft(
        std::clamp(whole.left(), available.left(), available.right() - whole.width() + 1));
    whole.moveTop(
        std::clamp(whole.top(), available.top(), available.bottom() - whole.height() + 1));
    setGeometry(whole.marginsRemoved(frame));
}

// QtWebEngine hands the keys the page did not use to the view's parent, this window: a key
// that edited a text field or that the page's own script took never comes here.
void ShellWindow::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool ShellWindow::handleKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if (modifiers == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Backspace:
            stepHistory(-1);
            return true;
        case Qt::Key_F5:
            if (m_recovery->showsNotice())
                m_recovery->reload();
            else
                WebBrowser1->triggerPageAction(QWebEnginePage::Reload);
            return true;
        case Qt::Key_F11:
            toggleFullScreen();
            return true;
        default:
            break;
        }
    }
    if (modifiers == Qt::AltModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        stepHistory(key == Qt::Key_Left ? -1 : 1);
        return true;
    }
    // Plus lies on a shifted key of most keyboards.
    if ((modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomBy(1);
            return true;
        case Qt::Key_Minus:
            zoomBy(-1);
            return true;
        case Qt::Key_0:
            WebBrowser1->setZoomFactor(1.0);
            return true;
        default:
            break;
        }
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_F) {
        m_findBar->open();
        return true;
    }
    if (modifiers == Qt::ControlModifier && key == Qt::Key_P) {
        printPage();
        return true;
    }
    return false;
}

void ShellWindow::stepHistory(int offset)
{
    auto *page = static_cast<ShellPage *>(WebBrowser1->page());
    const int target = page->history()->currentItemIndex() + offset;
    if (target < 0 || target >= page->history()->count())
        return;
    if (page->isPostAnswer(offset) && !page->askRepost())
        return;
    WebBrowser1->triggerPageAction(offset < 0 ? QWebEnginePage::Back : QWebEnginePage::Forward);
}

void ShellWindow::setLoading(bool loading)
{
    m_loading = loading;
    m_progress->setValue(0);
    m_progress->setVisible(loading);
    m_busyPointer->setBusy(loading);
    updateEscape();
}

void ShellWindow::zoomBy(int steps)
{
    const qreal current = WebBrowser1->zoomFactor();
    // The next level above or below the current factor, which Ctrl+wheel may have left
    // between two levels.
    qreal next = current;
    if (steps > 0) {
        const auto *it = std::upper_bound(kZoomLevels.begin(), kZoomLevels.end(), current + 0.001);
        if (it != kZoomLevels.end())
            next = *it;
    } else {
        const auto *it = std::lower_bound(kZoomLevels.begin(), kZoomLevels.end(), current - 0.001);
        if (it != kZoomLevels.begin())
            next = *(it - 1);
    }
    WebBrowser1->setZoomFactor(next);
}

void ShellWindow::updateEscape()
{
    m_escape->setEnabled(m_pageFullScreen || m_loading);
}

void ShellWindow::toggleFullScreen()
{
    if (m_pageFullScreen) {
        WebBrowser1->triggerPageAction(QWebEnginePage::ExitFullScreen);
        return;
    }
    if (isFullScreen()) {
        setWindowState(m_stateBeforeFullScreen);
    } else {
        m_stateBeforeFullScreen = windowState();
        showFullScreen();
    }
}

void ShellWindow::onFullScreenRequested(QWebEngineFullScreenRequest request)
{
    if (request.toggleOn() == m_pageFullScreen) {
        request.accept();
        return;
    }
    request.accept();
    m_pageFullScreen = request.toggleOn();
    updateEscape();
    m_findBar->setVisible(false);
    m_downloads->setVisible(!m_pageFullScreen && m_downloads->count() > 0);
    if (m_pageFullScreen) {
        // F11's full screen stays when the video leaves its own.
        m_fullScreenBeforePage = isFullScreen();
        if (!m_fullScreenBeforePage) {
            m_stateBeforeFullScreen = windowState();
            showFullScreen();
        }
    } else if (!m_fullScreenBeforePage) {
        setWindowState(m_stateBeforeFullScreen);
    }
}

void ShellWindow::printPage()
{
    if (m_printer)
        return; // one page on the printer at a time
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(WebBrowser1->title());
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted) {
        m_printer.reset();
        if (m_closeAfterPrint)
            close();
        return;
    }
    WebBrowser1->print(m_printer.get());
}

void ShellWindow::onPrintFinished(bool success)
{
    m_printer.reset();
    if (!success)
        gui::showMessage(texts::printFailed(), QMessageBox::Warning, this);
    emit printFinished(success);
    if (m_closeAfterPrint)
        close();
}

} // namespace shell
