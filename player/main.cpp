#include "FlashPlayer.h"
#include "StartUp.h"

#include "common/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    player::FlashPlayer::registerScheme();
    common::applyChromiumSandboxRule();
    QApplication app(argc, argv);
    common::installChineseTranslation(app);
    return player::runTheory(app);
}
