// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "XScreen.h"
#include "course/CourseTable.h"

#include <QColor>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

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

// What the lesson windows cover, as the main window is: one full-screen window, filled by a
// stand-in for the menu in its own colour.
class Stage : public QWidget
{
public:
    static constexpr QRgb menuColour = 0x999999;

    Stage() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        menu = new QWidget(this);
        menu->setAutoFillBackground(true);
        QPalette palette = menu->palette();
        palette.setColor(QPalette::Window, QColor(menuColour));
        menu->setPalette(palette);
        layout->addWidget(menu);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        show();
    }

    // Whether the student sees widget (or one of its children) in the middle of the stage.
    bool showsInTheMiddle(const QWidget *widget) const
    {
        const QWidget *top = childAt(rect().center());
        return top && (top == widget || widget->isAncestorOf(top));
    }

    QWidget *menu = nullptr;
};

} // namespace lessonscreen
