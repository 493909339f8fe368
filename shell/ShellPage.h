#pragma once

#include <QWebEnginePage>

namespace shell {

// Makes the schemes the shell's pages use known to the browser; call before the
// QApplication is created.
void registerUrlSchemes();

// The shell's page: what asks for a new window opens in this one, and downloads
// are saved where Qt saves them by default (the user's download folder), and a start
// address that could not be built fails with the browser's error page. Sites that want a
// password or present a doubtful certificate ask the student (see SiteGuard.h).
class ShellPage : public QWebEnginePage
{
    Q_OBJECT
public:
    ShellPage(QWebEngineProfile *profile, QObject *parent = nullptr);
};

} // namespace shell
