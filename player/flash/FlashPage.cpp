// SPDX-License-Identifier: Apache-2.0
#include "FlashPage.h"

#include "CourseSchemeHandler.h"

namespace player {

FlashPage::FlashPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
}

bool FlashPage::isBridgePage(const QUrl &url)
{
    return url.scheme() == QLatin1String(CourseSchemeHandler::scheme) &&
           CourseSchemeHandler::isServedHost(url.host()) &&
           url.path() == QLatin1String("/bridge.html") && !url.hasFragment();
}

bool FlashPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // Movies may ask for other addresses (navigateToURL); the player never leaves its page.
    return isMainFrame && isBridgePage(url);
}

QWebEnginePage *FlashPage::createWindow(WebWindowType)
{
    return nullptr;
}

// A dialog would hold the movie until someone answers it, and a lesson has nothing to ask.
void FlashPage::javaScriptAlert(const QUrl &, const QString &)
{
    emit refused(QStringLiteral("alert"));
}

bool FlashPage::javaScriptConfirm(const QUrl &, const QString &)
{
    emit refused(QStringLiteral("confirm"));
    return false;
}

bool FlashPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    emit refused(QStringLiteral("prompt"));
    return false;
}

// A picked file would be the movie's to read and send on, config.ini and its password too.
QStringList FlashPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    emit refused(QStringLiteral("file chooser"));
    return {};
}

void FlashPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString &message, int, const QString &)
{
    // Ruffle's messages below errors are its chatter; its errors come through the bridge.
    if (level != ErrorMessageLevel)
        return;
    emit consoleError(message);
    // Only the console has the words: the page's own error event hears "Script error." of
    // Ruffle's scripts.
    if (message.startsWith(QLatin1String("Uncaught ")))
        emit uncaughtException(message);
}

} // namespace player
