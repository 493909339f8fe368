// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "player/AC_1.h"
#include "player/flash/FlashPlayer.h"

#include <QStringList>
#include <QTextStream>

namespace lessons {

// How `lessonpack check` plays each lesson file.
struct CheckOptions
{
    // Ruffle's runtime files, trailing separator kept.
    QString ruffleFolder;
    // A lesson not on the loader's stage this long after the loader was given it is not
    // shown: the player's own bound, 15 s.
    int showTimeoutMs = player::TAC_1_Form::defaultShowTimeoutMs;
    // A shown lesson then plays this long, so that what fails or throws in its first frames
    // is reported too: a lesson that hangs (the player's bound is 5 s) or that takes more
    // memory than the player allows (RendererWatch) from its fourth second on fails within it.
    int playMs = 10000;
};

// Plays each lesson file through the player's loader movie, with no window on the screen,
// its memory watched as the player watches a lesson's, and writes per file whether it showed
// (and how long it played) or failed; Ruffle's own reports go to standard
// error behind the file's name. Returns 0 when every lesson showed, 1 otherwise. Needs the
// QApplication and webengine::initializePlayers() before it.
int checkLessons(const QStringList &files, const CheckOptions &options, QTextStream &out,
                 QTextStream &err);

} // namespace lessons
