// SPDX-License-Identifier: Apache-2.0
#include "shell/ReaderPolicy.h"
#include "shell/ShellPage.h"
#include "shell/ShellProfile.h"
#include "shell/ShellStartUp.h"

#include "common/CommandLine.h"
#include "common/ServerSettings.h"
#include "webengine/Sandbox.h"
#include "webengine/SceneGraph.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A status means the command line settled the run, so the process ends before QApplication,
    // which would need a display.
    if (const auto status = common::handleCommandLine(
            argc, argv, QStringLiteral("VX590"),
            QStringLiteral("The Veradane course's web application in its window."),
            shell::readerPolicy()))
        return *status;
    // Chromium's settings and the URL schemes have to be in place before QApplication is made; Qt
    // WebEngine does not take schemes registered later.
    webengine::applyChromiumSandboxRule();
    shell::prepareChromium();
    shell::registerUrlSchemes();
    webengine::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    return shell::runShell(app, common::applicationFolder());
}
