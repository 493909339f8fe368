// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "player/AC_1.h"

#include <QWidget>

namespace lessonscreen {

// The main window as a lesson window reaches it, recording what the lesson asked of it.
class RecordingHost : public player::LessonHost
{
public:
    void setMinimizedLesson(QWidget *lesson) override { minimized = lesson; }
    QWidget *minimizedLesson() const override { return minimized; }
    void minimizeApplication() override { ++minimizeCalls; }

    QWidget *minimized = nullptr;
    int minimizeCalls = 0;
};

} // namespace lessonscreen
