// SPDX-License-Identifier: Apache-2.0
#include "MainForm.h"

#include "common/CommandLine.h"
#include "common/ServerSettings.h"
#include "gui/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A returned status ends the program here, before a QApplication needs a display; an empty one
    // goes on to the dialog.
    if (const auto status = common::handleCommandLine(
            argc, argv, QStringLiteral("Brennock"),
            QStringLiteral("The Veradane course's settings: the servers and the login in "
                           "config.ini.")))
        return *status;
    QApplication app(argc, argv);
    gui::installChineseTranslation(app);
    setup::TMain_Form form(common::applicationFolder());
    form.exec();
    // Saved or cancelled, the exit status is 0, as exec()'s result is not used.
    return 0;
}
