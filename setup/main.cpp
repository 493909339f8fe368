/*
 * Shows the setup dialog modally once and exits with 0, however the dialog ends.
 */
#include "MainForm.h"

#include "common/ServerSettings.h"
#include "common/gui/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    gui::installChineseTranslation(app);
    setup::TMain_Form form(common::applicationFolder());
    form.exec();
    return 0;
}
