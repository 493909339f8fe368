#include "MenuScreen.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <algorithm>

namespace bench {

QPoint onScreen(const QPointF &stage, const QSize &screen)
{
    const double scale = std::min(screen.width() / 1024.0, screen.height() / 768.0);
    return QPoint(int((screen.width() - 1024 * scale) / 2 + stage.x() * scale),
                  int((screen.height() - 768 * scale) / 2 + stage.y() * scale));
}

bool menuDrawn(QScreen *screen)
{
    const QSize size = screen->geometry().size();
    const QPoint banner = onScreen({20, 100}, size);
    const QPoint bar = onScreen({20, 204}, size);
    const QImage strip =
        screen->grabWindow(0, banner.x(), banner.y(), 1, bar.y() - banner.y() + 1).toImage();
    if (strip.height() < 2)
        return false;
    return strip.pixelColor(0, 0) == QColor(0x1F, 0x3A, 0x5F) &&
           strip.pixelColor(0, strip.height() - 1) == QColor(0xE0, 0xA5, 0x26);
}

void clickAt(const QPoint &at)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace bench
