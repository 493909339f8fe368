#pragma once

#include <QElapsedTimer>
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

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;

private:
    // Counts the dialog about to show; true when it should offer to block the next ones.
    bool countDialog();
    void dialogClosed(bool blockFurther);

    WindowOpener m_windowOpener;
    QElapsedTimer m_sinceLastDialog;
    int m_dialogsInRow = 0;
    bool m_dialogsBlocked = false;
};

} // namespace shell
