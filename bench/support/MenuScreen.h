#pragma once

class QScreen;

namespace bench {

// The menu movie's first frame is on the screen: the banner and the gold bar below it that
// its first-frame script draws.
bool menuDrawn(QScreen *screen);

} // namespace bench
