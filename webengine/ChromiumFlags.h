// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>

namespace webengine {

// flags with flag added at the end, unless one of that name is there already ("--lang=" for
// "--lang=zh-CN"), so that what the user set in QTWEBENGINE_CHROMIUM_FLAGS wins.
QByteArray withChromiumFlag(const QByteArray &flags, const QByteArray &flag);

// The same on QTWEBENGINE_CHROMIUM_FLAGS itself; before the QApplication exists.
void addChromiumFlag(const QByteArray &flag);

} // namespace webengine
