#include "shell/ShellPage.h"
#include "shell/ShellStartUp.h"

#include "common/ServerSettings.h"
#include "common/SceneGraph.h"
#include "common/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    common::applyChromiumSandboxRule();
    shell::registerUrlSchemes();
    QApplication app(argc, argv);
    common::chooseSceneGraphBackend();
    return shell::runShell(app, common::applicationFolder());
}
