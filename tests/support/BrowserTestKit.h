// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WebTestMain.h"

#include "common/ServerSettings.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QApplication;
class QUrl;
class QWebEngineView;

namespace shell {
class ShellWindow;
class TMain_Form;
} // namespace shell

namespace testsupport {
class HttpServer;
}

namespace browsertest {

// The page the browser tests load at /VX590/: two text fields in a form, a link
// area, and counters of the key and mouse events the page sees.
QByteArray startPage();

// Settings that point the shell at 127.0.0.1:port.
common::ServerSettings settingsFor(quint16 port,
                                   const QString &productName = QStringLiteral("Veradane"));

// The shell's window on server's start page (/VX590/), once the server listens, the window
// is shown and active and the page has loaded; null (with a warning) when any step failed.
std::unique_ptr<shell::TMain_Form> openShell(testsupport::HttpServer &server);

// A window one test row used, made as a new one from openShell would be for the next: the
// load under way (a form sent, say) stops, start is loaded anew with no history before or
// after it, zoom 1, the window active and the browser focused. Pop-ups are closed. False
// (with a warning) when a step failed or the row left a dialog or full screen.
bool resetShell(shell::ShellWindow *window, const QUrl &start);

// What the shell's main() does before the application exists, and the test's own setting
// after it: 96 DPI, so that page coordinates do not depend on the display.
void prepareEngine();
void prepareApplication(QApplication &app);

// Runs the event loop until condition holds (true) or timeoutMs passed. Unlike QTest::qWaitFor,
// which sleeps between its looks, it never holds up the main thread, where the web engine
// runs the browser's side of every page.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// Runs script in the page and returns its result (invalid after 10 s without one).
QVariant evalJs(QWebEngineView *view, const QString &script);

// Waits until the view's page has finished loading url's path and painted its first content
// (true), or 20 s passed.
bool waitForPage(QWebEngineView *view, const QString &path);

// The view-relative centre of the element with the given id.
QPoint elementCentre(QWebEngineView *view, const QString &id);

// Hands each modal dialog to answer as soon as it is shown, from inside the dialog's own
// event loop, as a user at the screen would meet it. answer fills the dialog and closes it.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<void(QWidget *)> answer);
    ~ModalAnswerer() override;
    // The class names of the dialogs seen, in order ("QFileDialog", "QMessageBox", ...).
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QWidget *)> m_answer;
};

} // namespace browsertest

// main() for tests with a browser, started as the shell starts.
#define BROWSER_TEST_MAIN(TestObject)                                                              \
    WEB_TEST_MAIN(TestObject, browsertest::prepareEngine, browsertest::prepareApplication)
