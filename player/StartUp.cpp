// SPDX-License-Identifier: Apache-2.0
#include "StartUp.h"

#include "Desktop.h"
#include "Main.h"
#include "ReaderPolicy.h"

#include "common/DM.h"
#include "common/ServerSettings.h"
#include "gui/SingleInstance.h"
#include "gui/StartUp.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace player {

int runTheory(QApplication &app)
{
    // QtWebEngine reports its GL set-up at every start; the player's users need not see it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // A student who starts the player again gets the one that runs.
    gui::SingleInstance instance(QStringLiteral("VX590_Theory"));
    QString error;
    if (!instance.claim(&error))
        return 0;
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    const QString folder = common::applicationFolder();
    return gui::runWithDatabaseCheck(readerPolicy(), folder, [&](common::TDM_Form &) {
        const QString title = QStringLiteral("Veradane");
        QGuiApplication::setApplicationDisplayName(title);
        TMain_Form form(folder);
        // The main window has no caption bar; its title is the text of the task-bar button.
        form.setWindowTitle(title);
        QApplication::setWindowIcon(form.windowIcon());
        form.showFullScreen();
        form.player()->setFocus();
        QObject::connect(&instance, &gui::SingleInstance::activationRequested, &form,
                         &TMain_Form::bringToFront);
        endWhenDestroyedByForce(&form);
        return app.exec();
    });
}

} // namespace player
