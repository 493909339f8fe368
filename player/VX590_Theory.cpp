// SPDX-License-Identifier: Apache-2.0
#include "ReaderPolicy.h"
#include "StartUp.h"

#include "common/CommandLine.h"
#include "gui/StartUp.h"
#include "webengine/FlashStartUp.h"
#include "webengine/SceneGraph.h"

#include <QApplication>

// Lets the command line end the run first; otherwise prepares the web engine around the creation
// of the application object and returns what runTheory returns.
int main(int argc, char *argv[])
{
    // This tests whether there is a status, not its value: 0 also ends the program here, before a
    // QApplication exists.
    if (const auto status = common::handleCommandLine(
            argc, argv, QStringLiteral("VX590_Theory"),
            QStringLiteral("The courseware player of the Veradane course."),
            player::readerPolicy()))
        return *status;
    webengine::initializePlayers();
    webengine::chooseSoftwareWithoutDirectRendering();
    QApplication app(argc, argv);
    webengine::chooseSceneGraphBackend();
    gui::installChineseTranslation(app);
    return player::runTheory(app);
}
