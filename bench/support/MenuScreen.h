#pragma once

#include <QPoint>

class QPointF;
class QScreen;
class QSize;

namespace bench {

// Where a point of the menu's 1024×768 stage is on a full screen of the given size, the movie
// being scaled to fit and centred.
QPoint onScreen(const QPointF &stage, const QSize &screen);

// The menu movie's first frame is on the screen: the banner and the gold bar below it that
// its first-frame script draws.
bool menuDrawn(QScreen *screen);

// A left click at a point of the screen, as a user's (xdotool).
void clickAt(const QPoint &at);

} // namespace bench
