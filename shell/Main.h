#pragma once

#include "common/ServerSettings.h"

#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace shell {

class BrowserMessageFilter;

// The shell's only window: a browser on the insurance web server's application.
class TMain_Form : public QWidget
{
    Q_OBJECT
public:
    // profile null: Qt's default profile, in memory.
    explicit TMain_Form(const common::ServerSettings &settings,
                        QWebEngineProfile *profile = nullptr, QWidget *parent = nullptr);
    ~TMain_Form() override;

    QWebEngineView *browser() const { return WebBrowser1; }
    // Application-wide, installed on the application while the window exists.
    BrowserMessageFilter *messageFilter() const { return ApplicationEvents1; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate(const common::ServerSettings &settings);

    QWebEngineView *const WebBrowser1;
    BrowserMessageFilter *const ApplicationEvents1;
};

} // namespace shell
