// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "LessonScreen.h"
#include "TestSupport.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

// The installed programs on a real desktop (openbox, weston, two monitors), watched through the
// X display the test runs on: the window manager's lists, the screen's pixels, xdotool's input.
namespace desktop {

// The environment of a native Wayland client of the compositor the test runs beside: no X
// display to fall back on, and no platform forced, so Qt chooses as on a Wayland desktop.
QProcessEnvironment nativeWayland();

// The installed player on its own copy of the installed tree, with the stand-in as its server.
class InstalledPlayer
{
public:
    InstalledPlayer();
    ~InstalledPlayer();
    bool ready() const { return m_tree.copied() && m_standIn.isRunning(); }
    QString filePath(const QString &name) const { return m_tree.filePath(name); }
    QString program() const { return m_tree.program(QStringLiteral("VX590_Theory")); }
    // What its database server has seen so far, a line for each connection and login.
    QStringList serverLog() const { return m_standIn.logLines(); }
    // Its standard error is kept for errors() rather than forwarded.
    void start(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    QProcess &process() { return m_process; }
    QString errors();

private:
    testsupport::StandIn m_standIn;
    testsupport::InstalledTree m_tree;
    QProcess m_process;
    QByteArray m_errors;
};

// A top-level window the window manager lists in _NET_CLIENT_LIST (through wmctrl).
struct ClientWindow
{
    QString id;
    qint64 pid = 0;
    QString title;
};
QList<ClientWindow> clientWindows(qint64 pid);
// The window's _NET_WM_STATE atoms.
QStringList windowState(const QString &id);
// Where the window lies on the X screen (the WM's frame left out); empty if it is gone.
QRect windowGeometry(const QString &id);
// Asks the window manager to activate the window (wmctrl -i -a), as a task bar's button does.
bool activateWindow(const QString &id);
// Keys pressed as a user presses them, to whatever has the focus ("Return", "alt+F4").
bool pressKeys(const QString &keys);

// The player's screens, on an output at `screen` of the X display the test looks at.
class PlayerScreen
{
public:
    explicit PlayerScreen(const QRect &screen) : m_screen(screen) {}
    QPoint stagePoint(const QPointF &stage) const;
    // Each waits up to timeoutMs for the screen to show it.
    bool menuShown(int timeoutMs = 30000) const;
    bool lessonShown(int code, int timeoutMs = 30000) const;
    // The lesson's mark is gone (another lesson, the menu or nothing is there).
    bool lessonGone(int code, int timeoutMs = 30000) const;
    bool clickEntry() const;
    bool clickMenuQuit() const;
    bool press(lessonscreen::Button button) const;

private:
    bool waitForColour(QPoint at, const QColor &colour, bool shown, int timeoutMs) const;
    QRect m_screen;
};

// How many pixels of area differ between two screenshots of the whole X screen.
int differingPixels(const QImage &a, const QImage &b, const QRect &area);
// The colour at a point of the X screen, from a screenshot of the whole of it.
QColor pixelOfScreenshot(QPoint at);

} // namespace desktop
