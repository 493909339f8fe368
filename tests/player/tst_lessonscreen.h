#pragma once

#include "CourseTable.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QSize>

// Where the demo course's lesson movies put things, as seen on a screen of a given size:
// the 1024 x 768 stage shown whole, aspect ratio kept, in the middle.
namespace lessonscreen {

enum class Button { Next, Menu, Minimise, Quit };

inline QSize screenSize()
{
    return QGuiApplication::primaryScreen()->size();
}

// One pixel of the whole X screen, as a student sees it.
inline QColor pixel(QPoint at)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), 1, 1)
        .toImage()
        .pixelColor(0, 0);
}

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

inline QPoint stageToScreen(QSize screen, double x, double y)
{
    const double scale = qMin(screen.width() / 1024.0, screen.height() / 768.0);
    const double left = (screen.width() - 1024 * scale) / 2;
    const double top = (screen.height() - 768 * scale) / 2;
    return QPoint(int(left + x * scale), int(top + y * scale));
}

inline QPoint centre(QSize screen, const course::Rect &rect)
{
    return stageToScreen(screen, rect.left + rect.width / 2, rect.top + rect.height / 2);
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
