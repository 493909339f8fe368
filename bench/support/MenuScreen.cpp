#include "MenuScreen.h"

#include "XScreen.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace bench {

bool menuDrawn(QScreen *screen)
{
    const QSize size = screen->geometry().size();
    const QPoint banner = testsupport::stageToScreen({20, 100}, size);
    const QPoint bar = testsupport::stageToScreen({20, 204}, size);
    const QImage strip =
        screen->grabWindow(0, banner.x(), banner.y(), 1, bar.y() - banner.y() + 1).toImage();
    if (strip.height() < 2)
        return false;
    return strip.pixelColor(0, 0) == QColor(0x1F, 0x3A, 0x5F) &&
           strip.pixelColor(0, strip.height() - 1) == QColor(0xE0, 0xA5, 0x26);
}

} // namespace bench
