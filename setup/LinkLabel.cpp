// SPDX-License-Identifier: Apache-2.0
#include "LinkLabel.h"

#include <QMouseEvent>

#include <algorithm>

namespace setup {

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The line starts at the top, so the height below it holds the underline.
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
}

void LinkLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

// The form's 12 pixels fit a 9 pt bitmap Song face; a CJK outline face's line is taller, and
// its underline lies near the bottom of that line.
void LinkLabel::fitHeight()
{
    const QFontMetrics metrics(font());
    resize(width(), std::max(metrics.height(),
                             metrics.ascent() + metrics.underlinePos() + metrics.lineWidth()));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace setup
