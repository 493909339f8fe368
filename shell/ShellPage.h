// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

namespace shell {

// Makes the schemes the shell's pages use known to the browser; call before the
// QApplication is created.
void registerUrlSchemes();

// The shell's page: what asks for a new window gets one from the window opener, a start
// address that could not be built fails with the browser's error page, a page that floods
// the student with dialogs can be stopped, and sites that want a password or present a
// doubtful certificate ask the student (see SiteGuard.h).
class ShellPage : public QWebEnginePage
{
    Q_OBJECT
public:
    // Opens a window for a page that asked for one and returns the window's page.
    using WindowOpener = std::function<QWebEnginePage *(WebWindowType)>;

    ShellPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    void setWindowOpener(WindowOpener opener) { m_windowOpener = std::move(opener); }
    // The page's dialogs were blocked by the student; until the page loads again.
    bool dialogsBlocked() const { return m_dialogsBlocked; }

    // Whether the history entry offset steps from the current one answered a form post, so
    // that showing it again would post the form again.
    bool isPostAnswer(int offset = 0) const;
    // Whether the main frame's last request was a post.
    bool lastRequestPosted() const { return m_lastMainFrameMethod == "POST"; }
    // Asks the student whether to post the form again; true for 继续, which lets the next
    // reload of a post answer go ahead.
    bool askRepost();
    void allowRepost() { m_repostAllowed = true; }
    bool repostAllowed() const { return m_repostAllowed; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;

private:
    friend class MainFrameRequests;
    void onLoadFinished();

    // Counts the dialog about to show; true when it should offer to block the next ones.
    bool countDialog();
    void dialogClosed(bool blockFurther);

    WindowOpener m_windowOpener;
    QElapsedTimer m_sinceLastDialog;
    int m_dialogsInRow = 0;
    bool m_dialogsBlocked = false;
    QByteArray m_lastMainFrameMethod;
    NavigationType m_lastNavigation = NavigationTypeOther;
    // By history index: the address of an entry that answered a post, empty for the others.
    QList<QUrl> m_postAnswers;
    bool m_repostAllowed = false;
};

} // namespace shell
