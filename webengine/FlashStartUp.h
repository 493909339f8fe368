// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>

// What the Flash players need of the process before its QApplication exists.
namespace webengine {

// The scheme of every file the players' pages see (player::CourseSchemeHandler serves it).
constexpr char courseScheme[] = "course";

// Each page's WebAssembly memory stops growing here (768 MiB), where the largest lesson
// files the course may hold still play. A movie that allocates without end then fails near the
// bound of player::RendererWatch instead of taking the machine's memory.
constexpr int wasmMemoryPages = 12288;

void registerCourseScheme();
// The user's QTWEBENGINE_CHROMIUM_FLAGS with what the players need added; the user's own
// --js-flags are kept, and a memory bound or a compiler choice of theirs wins.
QByteArray playerChromiumFlags(const QByteArray &userFlags);
void applyPlayerChromiumFlags();
// All of it: the scheme, Chromium's flags, its sandbox rule and the bound on malloc's arenas
// in the web engine's processes.
void initializePlayers();

} // namespace webengine
