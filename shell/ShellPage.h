#pragma once

#include <QWebEnginePage>

namespace shell {

// The shell's page: what asks for a new window opens in this one, and downloads
// are saved where Qt saves them by default (the user's download folder).
class ShellPage : public QWebEnginePage
{
    Q_OBJECT
public:
    ShellPage(QWebEngineProfile *profile, QObject *parent = nullptr);
};

} // namespace shell
