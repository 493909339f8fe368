// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "webengine/SceneGraph.h"

#include <QApplication>
#include <QTest>

namespace testsupport {

// For WEB_TEST_MAIN when the application needs nothing more.
inline void noApplicationSetUp(QApplication &) {}

} // namespace testsupport

// main() of a test with web engines, in the order the programs' own main() keeps:
// prepareEngine() does what QtWebEngine needs before the application exists (URL schemes,
// Chromium's flags and sandbox rule), then the scene graph's backend is chosen, since the
// engine fixes it while the application starts; prepareApplication(app) follows, for what
// needs the application (Qt's Chinese translation, where a test reads standard buttons).
#define WEB_TEST_MAIN(TestClass, prepareEngine, prepareApplication)                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        prepareEngine();                                                                           \
        webengine::chooseSceneGraphBackend();                                                      \
        QApplication app(argc, argv);                                                              \
        prepareApplication(app);                                                                   \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
