/*
 * Starts the shell program: the command line may end the process with a status of its own;
 * otherwise the sandbox rule, Chromium, URL schemes and scene graph are set before QApplication
 * exists, and runShell gives the exit code.
 */
#include "shell/ShellPage.h"
#include "shell/ShellProfile.h"
#include "shell/ShellStartUp.h"

#include "common/CommandLine.h"
#include "common/SceneGraph.h"
#include "common/ServerSettings.h"
#include "common/gui/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const auto status = common::handleCommandLine(
            argc, argv, QStringLiteral("VX590"),
            QStringLiteral("The Veradane course's web application in its window."),
            common::Reader::Shell))
        return *status;
    gui::applyChromiumSandboxRule();
    shell::prepareChromium();
    shell::registerUrlSchemes();
    common::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    return shell::runShell(app, common::applicationFolder());
}
