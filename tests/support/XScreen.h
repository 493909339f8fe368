// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

// The X screen as a user sees and drives it: xdotool for windows, keys and clicks, and
// the screen's pixels. For tests and benches that run programs on their Xvfb display.
namespace testsupport {

// Runs an xdotool action; false (with a warning) when it fails or takes over 10 s.
bool xdotool(const QStringList &arguments);
// Runs an xdotool query and returns its standard output, trimmed (empty on failure).
QString xdotoolOutput(const QStringList &arguments);

// The visible windows named exactly `name`, of the process pid when it is not 0.
QStringList visibleWindows(const QString &name, qint64 pid = 0);
// The largest of them, waiting up to timeoutMs for one (looking once with 0); empty if none.
QString waitForWindow(const QString &name, int timeoutMs, qint64 pid = 0);
// The visible window named `name` once it has the X server's keyboard focus, waiting up to
// timeoutMs; empty if it does not come. A key pressed then is the window's: the programs' boxes
// take it even before Qt has seen the focus arrive. Press it once, as a user does.
QString waitForFocusedWindow(const QString &name, int timeoutMs, qint64 pid = 0);
// Keys pressed as on a keyboard, through XTEST, to whatever has the focus ("Return", "alt+F4").
// Not xdotool's --window, whose sent events a program may drop.
bool pressKeysToFocus(const QString &keys);
// The names of the visible windows the process shows now.
QStringList windowNames(qint64 pid);

// A left click at a point of the screen, as a user's.
bool clickAt(QPoint at);

// Where a point of a 1024 x 768 stage lands on a screen of the given size, the movie shown
// whole, its aspect ratio kept, in the middle.
QPoint stageToScreen(const QPointF &stage, const QSize &screen);

// The primary screen's size and one of its pixels as shown now (a QGuiApplication needed).
QSize screenSize();
QColor screenPixel(QPoint at);
// The whole X screen, taken by another program, so a GUI-less test can look too.
QImage screenshot();

} // namespace testsupport
