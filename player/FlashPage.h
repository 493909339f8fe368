#pragma once

#include <QWebEnginePage>

namespace player {

// The page of a FlashPlayer: it stays on the bridge page of our scheme and opens no windows.
class FlashPage : public QWebEnginePage
{
    Q_OBJECT
public:
    FlashPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    static bool isBridgePage(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;
};

} // namespace player
