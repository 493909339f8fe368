#pragma once

#include "CourseTable.h"
#include "XScreen.h"

#include <QColor>
#include <QPoint>
#include <QSize>

// Where the demo course's lesson movies put things, as seen on a screen of a given size:
// the 1024 x 768 stage shown whole, aspect ratio kept, in the middle.
namespace lessonscreen {

enum class Button { Next, Menu, Minimise, Quit };

// Colours the same but for rounding in the renderer.
inline bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
           qAbs(a.blue() - b.blue()) <= 2;
}

// The colour of the corner that marks lesson code: codes five steps apart in red, so that
// no two lessons are near each other.
inline QColor markColour(int code)
{
    const course::MarkColour &rule = course::kLessonMarkColour;
    return QColor(code * rule.redPerCode, rule.green, rule.blue);
}

inline QPoint centre(QSize screen, const course::Rect &rect)
{
    return testsupport::stageToScreen(
        QPointF(rect.left + rect.width / 2, rect.top + rect.height / 2), screen);
}

inline QPoint markPoint(QSize screen)
{
    return centre(screen, course::kLessonMark);
}

inline QPoint buttonPoint(QSize screen, Button button)
{
    return centre(screen, course::kLessonButtons[int(button)]);
}

} // namespace lessonscreen
