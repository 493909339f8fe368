/*
 * Initializes the Flash player and chooses the scene graph backend before the QApplication exists,
 * then installs the translation and returns runTheory's result as the exit status.
 */
#include "FlashPlayer.h"
#include "StartUp.h"

#include "common/SceneGraph.h"
#include "common/gui/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    player::FlashPlayer::initialize();
    common::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    gui::installChineseTranslation(app);
    return player::runTheory(app);
}
