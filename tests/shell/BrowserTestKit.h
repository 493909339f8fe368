#pragma once

#include "common/ServerSettings.h"
#include "common/gui/StartUp.h"
#include "shell/ShellPage.h"

#include <QApplication>
#include <QTest>

#include <QPoint>
#include <QString>
#include <QVariant>

class QWebEngineView;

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

// Runs script in the page and returns its result (invalid after 10 s without one).
QVariant evalJs(QWebEngineView *view, const QString &script);

// Waits until the view's page has finished loading url's path (true) or 20 s passed.
bool waitForPage(QWebEngineView *view, const QString &path);

// The view-relative centre of the element with the given id.
QPoint elementCentre(QWebEngineView *view, const QString &id);

} // namespace browsertest

// QTEST_MAIN for tests with a browser: as root, Chromium's sandbox has to be off
// before the application exists, as in the program.
#define BROWSER_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        gui::applyChromiumSandboxRule();                                                           \
        shell::registerUrlSchemes();                                                               \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
