#include "shell/ShellPage.h"
#include "shell/ShellStartUp.h"

#include "common/SceneGraph.h"
#include "common/ServerSettings.h"
#include "common/gui/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    gui::applyChromiumSandboxRule();
    shell::registerUrlSchemes();
    common::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    return shell::runShell(app, common::applicationFolder());
}
