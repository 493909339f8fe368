// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWebEnginePage>

namespace player {

// The page of a FlashPlayer: it stays on the bridge page of our scheme, opens no windows,
// shows no JavaScript dialogs and never hands out a file.
class FlashPage : public QWebEnginePage
{
    Q_OBJECT
public:
    FlashPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    static bool isBridgePage(const QUrl &url);

signals:
    // Something on the page asked for what the player never gives: "alert", "confirm",
    // "prompt" or "file chooser".
    void refused(const QString &what);
    // An exception nothing on the page caught, such as a trap in Ruffle's WebAssembly when it
    // runs out of memory: "Uncaught RuntimeError: unreachable".
    void uncaughtException(const QString &message);
    // An error in the page's console: an uncaught exception, a request or script text that
    // the page's policy refused, Ruffle's own console.error.
    void consoleError(const QString &message);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;
};

} // namespace player
